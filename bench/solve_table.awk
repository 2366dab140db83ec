# The one table of the solve benchmarks: renders the data lines of solve_bench
# and parallel_solve_bench (SolveBenchCommon.h), each row as it is read.
#   awk -f bench/solve_table.awk [-v format=md] [hide=1 SERIAL_DATA hide=0] DATA...
# format=text (the default) prints aligned columns, format=md a Markdown table.
# Speed-up: the median of the serial solve of the same kind (singlegauss for
# stripegauss, dgesv for pdgesv) at the same order on the same kind of system,
# read before, over this median; hide=1 reads such rows without printing them.
BEGIN { FS = "\t" }

$1 == "row" && $5 == 1 && ($2 == "singlegauss" || $2 == "dgesv") { serial[$2 "|" $3 "|" $4] = $10 }

function speedup(   base) {
  if ($2 == "stripegauss") base = serial["singlegauss|" $3 "|" $4]
  else if ($2 == "pdgesv") base = serial["dgesv|" $3 "|" $4]
  else return "-"
  return base == "" ? "-" : sprintf("%.2f", base / $10)
}

function work() {
  if ($16 < 0) return "-"
  return sprintf("%.1f KiB = %.2f Size", $16 / 1024, $16 / (8 * $4))
}

function heading() {
  if (format == "md") {
    print "| Solver | System | N | P | Grid | NB | Trials | Best (s) | Median (s) | GFLOPS | Time / ref | Speed-up | Move (s) | Residual | Check | Work memory |"
    print "|---|---|--:|--:|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|---|--:|"
  } else {
    printf "%-11s %-6s %5s %3s %5s %4s %6s %9s %9s %7s %7s %7s %8s %9s %-6s %s\n", "Solver", "System", "N", "P", "Grid",
      "NB", "Trials", "Best(s)", "Median(s)", "GFLOPS", "xRef", "Speedup", "Move(s)", "Residual", "Check", "Work"
  }
}

($1 == "row" || $1 == "skip") && !hide && !headed++ { heading() }

$1 == "skip" && !hide {
  if (format == "md") printf "| %s | %s | %s | %s | | | 0 | skipped: %s | | | | | | | | |\n", $2, $3, $4, $5, $6
  else printf "%-11s %-6s %5s %3s   skipped: %s\n", $2, $3, $4, $5, $6
}

$1 == "row" && !hide {
  ratio = ($2 == "dgesv" || $2 == "pdgesv") ? "ref" : sprintf("%.2f", $12)
  if (format == "md") {
    printf "| %s | %s | %s | %s | %s | %s | %s | %.4f | %.4f | %.2f | %s | %s | %s | %.3g | %s | %s |\n", $2, $3, $4,
      $5, $6, $7, $8, $9, $10, $11, ratio, speedup(), $13, $14, $15, work()
  } else {
    printf "%-11s %-6s %5s %3s %5s %4s %6s %9.4f %9.4f %7.2f %7s %7s %8s %9.3g %-6s %s\n", $2, $3, $4, $5, $6, $7, $8,
      $9, $10, $11, ratio, speedup(), $13, $14, $15, work()
  }
  fflush()
}
