# The cost model of stripegauss's solve, fitted to bench/network/network_bench.sh's
# runs (its files in network-data/: serial.txt, hostsH-delayD-each.txt,
# hostsH-delayD-breakdown.txt), as Markdown:
#   - each collective's latency alpha and cost per byte beta at each host
#     count and delay: the line through its times at the smallest size and
#     the largest (the pivot row of the largest order), the two that the
#     solve sends; the times between show how far the cost is from a line;
#   - the model's solve time against the measured one: the compute on the
#     slowest rank (its own parts in the breakdown at the smallest delay)
#     plus per column the column's collectives (one MPI_Iallreduce of 12
#     bytes, then MPI_Ibcast of 4 and of 8 (Size + 1) bytes, in flight
#     together) and per step of back substitution one broadcast of 8 bytes;
#   - speed-up over singlegauss on a cluster: the compute as measured here
#     scaled by N^3 / P, the collectives as trees of ceil(log2 P) steps of a
#     link of latency alpha and bandwidth 1 / beta, the scatter and gather
#     through the root's link.
# Run by bench/network/network_bench.sh: awk [-v quiet_serial=SECONDS] -f bench/network/network_model.awk FILES
# quiet_serial: singlegauss's time at the largest order on a quiet machine,
# for the cluster, in place of this run's.

function tag_of(file,   parts) {
  sub(/.*\//, "", file)
  split(file, parts, "-")
  return parts[1] "-" parts[2]
}
function hosts_of(tag) { return substr(tag, 6, index(tag, "-") - 6) + 0 }
function delay_of(tag) { return substr(tag, index(tag, "-delay") + 6) }
function log2_steps(p,   steps) {
  steps = 0
  while (2 ^ steps < p) steps++
  return steps
}
# One collective at the namespace hosts: the fitted line of tag's times, in s.
function fitted(tag, collective, bytes) {
  return (alpha[tag, collective] + beta[tag, collective] * bytes) * 1e-6
}
# One column's collectives at the namespace hosts, in s: the reduction, then
# the index's and the row's broadcasts, in flight together.
function column_seconds(tag, order) { return fitted(tag, "column", 8 * (order + 1)) }
# Broadcast of bytes on p processes over a link of latency a (s) and cost per
# byte b (s): the better of a binomial tree and a scatter then an allgather by
# recursive doubling (MPICH's choice for long messages on 2^k processes).
function cluster_bcast(bytes, p, a, b,   binomial, halves) {
  binomial = log2_steps(p) * (a + bytes * b)
  halves = 2 * log2_steps(p) * a + 2 * (p - 1) / p * bytes * b
  return binomial < halves ? binomial : halves
}
# stripegauss's time on the cluster: compute, collectives, scatter and gather.
function cluster_time(n, p, a, b,   compute, column, back, move) {
  compute = compute_factor * serial_seconds(n) / p
  # The reduction as a reduce then a broadcast, each a tree (Open MPI's
  # MPI_Iallreduce; 2 to 3 link crossings per reduction at 2 hosts here).
  column = 2 * log2_steps(p) * (a + 12 * b) + cluster_bcast(8 * (n + 1), p, a, b)
  back = cluster_bcast(8, p, a, b)
  move = (p - 1) * a + 8 * (n * n + n) * (p - 1) / p * b
  return compute + n * (column + back) + move
}
function serial_seconds(n) { return serial_time * (n / serial_order) ^ 3 }
# The run of the same host count as tag with the smallest delay.
function least_delayed(tag,   j, base) {
  base = tag
  for (j = 1; j <= count; j++)
    if (hosts_of(ordered[j]) == hosts_of(tag) && delay_of(ordered[j]) + 0 < delay_of(base) + 0) base = ordered[j]
  return base
}

FILENAME ~ /serial\.txt$/ && $1 == "singlegauss" { single[$2, $3] = $8; next }

FILENAME ~ /-each\.txt$/ && $1 == "each" {
  tag = tag_of(FILENAME)
  tags[tag] = 1
  key = tag SUBSEP $2
  if (!(key in least) || $3 < least[key]) { least[key] = $3; least_time[key] = $4 }
  if (!(key in most) || $3 > most[key]) { most[key] = $3; most_time[key] = $4 }
  if ($2 == "column") { middle[tag, $3] = $4; middle_bytes[tag] = middle_bytes[tag] " " $3 }
  next
}

FILENAME ~ /-breakdown\.txt$/ {
  tag = tag_of(FILENAME)
  if ($2 == "system,") {
    system_name = $1
    order = $4 + 0
    procs = $5 + 0
    split($0, f, "best of [0-9]+, ")
    split(f[2], t, " ")
    best = t[1] + 0
    split($0, f, "scatter and gather ")
    move = f[2] + 0
    run = tag SUBSEP system_name SUBSEP order
    runs[run] = 1
    measured[run] = best - move
    moved[run] = move
    procs_of[tag] = procs
    orders[order] = 1
    local_most[run] = 0
    next
  }
  if ($0 ~ /^\| Rank/) {
    columns = split($0, heading, "|")
    next
  }
  if ($0 ~ /^\| [0-9]/) {
    split($0, cell, "|")
    local = 0
    for (c = 2; c <= columns; c++) {
      name = heading[c]
      gsub(/^ +| +$/, "", name)
      if (name == "pivot search" || name == "row completion" || name == "panel update" || name == "block end" ||
          name == "back subst")
        local += cell[c]
    }
    if (local > local_most[run]) local_most[run] = local
  }
}

END {
  for (key in least) {
    beta[key] = most[key] > least[key] ? (most_time[key] - least_time[key]) / (most[key] - least[key]) : 0
    alpha[key] = least_time[key] - beta[key] * least[key]
  }
  # Tags in order of host count, then delay.
  count = 0
  for (tag in tags) ordered[++count] = tag
  for (i = 1; i <= count; i++)
    for (j = i + 1; j <= count; j++)
      if (hosts_of(ordered[j]) < hosts_of(ordered[i]) ||
          (hosts_of(ordered[j]) == hosts_of(ordered[i]) && delay_of(ordered[j]) + 0 < delay_of(ordered[i]) + 0)) {
        swap = ordered[i]; ordered[i] = ordered[j]; ordered[j] = swap
      }
  order_count = 0
  for (o in orders) order_list[++order_count] = o + 0
  for (i = 1; i <= order_count; i++)
    for (j = i + 1; j <= order_count; j++)
      if (order_list[j] < order_list[i]) { swap = order_list[i]; order_list[i] = order_list[j]; order_list[j] = swap }

  print ""
  print "### The collectives: alpha + bytes x beta"
  print ""
  print "Each line goes through the times at the smallest and the largest size of its case (microseconds per"
  print "call, best of 2 rounds of the calls, the slowest process's time). Reduction: MPI_Iallreduce MAXLOC,"
  print "back to back, 12 to 3996 bytes (the solve sends 12). Column: the reduction, then the index's and the"
  print "row's broadcasts, as the elimination makes them, rows of 8 to 8 (N + 1) bytes; its broadcast part is"
  print "the column less the reduction. Back substitution: MPI_Ibcast of 8 bytes back to back, the root moving"
  print "from call to call. The last two columns: the column line at the middle sizes against the times there."
  print ""
  print "| Hosts | P | Link delay (ms, each way) | Reduction alpha (µs) | Reduction beta (ns/B) | Column's broadcasts alpha (µs) | Column beta (ns/B) | Back substitution's broadcast (µs) | Column, middle sizes: line (µs) | measured (µs) |"
  print "|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|"
  for (i = 1; i <= count; i++) {
    tag = ordered[i]
    sizes = split(middle_bytes[tag], size_list, " ")
    lines = ""; times = ""
    for (k = 1; k <= sizes; k++) {
      bytes = size_list[k] + 0
      if (bytes == least[tag, "column"] || bytes == most[tag, "column"]) continue
      lines = lines (lines == "" ? "" : ", ") sprintf("%.0f", fitted(tag, "column", bytes) * 1e6)
      times = times (times == "" ? "" : ", ") sprintf("%.0f", middle[tag, bytes])
    }
    printf "| %d | %d | %s | %.1f | %.2f | %.1f | %.2f | %.1f | %s | %s |\n", hosts_of(tag), procs_of[tag],
      delay_of(tag), alpha[tag, "allreduce_maxloc"], beta[tag, "allreduce_maxloc"] * 1e3,
      alpha[tag, "column"] - fitted(tag, "allreduce_maxloc", 12) * 1e6, beta[tag, "column"] * 1e3,
      fitted(tag, "bcast", 8) * 1e6, lines, times
  }

  print ""
  print "What a delay adds, in link crossings (one crossing: host to hub to host, 2 x the delay one way):"
  print "the time that the delay added to the reduction and to the whole column (at 8 bytes of row) over"
  print "2 x the delay, against the trees of the cluster model below, with H hosts in place of P:"
  print "2 ceil(log2 H) for the reduction (a reduce, then a broadcast), 3 ceil(log2 H) for the column."
  print ""
  print "| Hosts | Link delay (ms) | Reduction: crossings | model | Column: crossings | model |"
  print "|--:|--:|--:|--:|--:|--:|"
  for (i = 1; i <= count; i++) {
    tag = ordered[i]
    base = least_delayed(tag)
    if (base == tag) continue
    crossing = 2 * (delay_of(tag) - delay_of(base)) * 1e3
    printf "| %d | %s | %.1f | %d | %.1f | %d |\n", hosts_of(tag), delay_of(tag),
      (least_time[tag, "allreduce_maxloc"] - least_time[base, "allreduce_maxloc"]) / crossing,
      2 * log2_steps(hosts_of(tag)), (least_time[tag, "column"] - least_time[base, "column"]) / crossing,
      3 * log2_steps(hosts_of(tag))
  }
  print ""
  print "### The model against the runs"
  print ""
  print "Seconds from the end of the scatter to the start of the gather (the breakdown's best trial less its"
  print "scatter and gather). Compute: the slowest rank's own parts at the smallest delay of that host count;"
  print "collectives: Size x (one column) + Size x (back substitution's broadcast), from the lines of that"
  print "host count and delay."
  print ""
  print "| Hosts | P | Link delay (ms) | System | N | Compute (s) | Collectives, model (s) | Predicted (s) | Measured (s) | Measured / predicted | singlegauss alone (s) | Speed-up, measured |"
  print "|--:|--:|--:|---|--:|--:|--:|--:|--:|--:|--:|--:|"
  for (i = 1; i <= count; i++) {
    tag = ordered[i]
    base = least_delayed(tag)
    for (s = 1; s <= 2; s++) {
      system_name = s == 1 ? "test" : "dense"
      for (o = 1; o <= order_count; o++) {
        order = order_list[o]
        run = tag SUBSEP system_name SUBSEP order
        if (!(run in runs)) continue
        compute = local_most[base SUBSEP system_name SUBSEP order]
        per_column = column_seconds(tag, order)
        collectives = order * (per_column + fitted(tag, "bcast", 8))
        predicted = compute + collectives
        alone = single[system_name, order]
        printf "| %d | %d | %s | %s | %d | %.3f | %.3f | %.3f | %.3f | %.2f | %.3f | %.2f |\n", hosts_of(tag),
          procs_of[tag], delay_of(tag), system_name, order, compute, collectives, predicted, measured[run],
          measured[run] / predicted, alone, alone / (measured[run] + moved[run])
      }
    }
  }

  # The cluster: the compute of the largest dense run at the smallest delay
  # and most hosts, P x its slowest rank's parts over singlegauss's time.
  largest = ordered[1]
  for (i = 1; i <= count; i++)
    if (hosts_of(ordered[i]) > hosts_of(largest) ||
        (hosts_of(ordered[i]) == hosts_of(largest) && delay_of(ordered[i]) + 0 < delay_of(largest) + 0))
      largest = ordered[i]
  serial_order = order_list[order_count]
  serial_time = single["dense", serial_order]
  compute_factor = local_most[largest SUBSEP "dense" SUBSEP serial_order] * procs_of[largest] / serial_time
  serial_source = "measured in this run"
  if (quiet_serial != "") {
    serial_time = quiet_serial + 0
    serial_source = "given: NETWORK_BENCH_SERIAL_SECONDS"
  }
  print ""
  printf "### Speed-up over singlegauss on a cluster, modelled\n\n"
  printf "singlegauss: %.3f s at order %d (dense system, %s), scaled by N^3; stripegauss's compute:\n", serial_time,
    serial_order, serial_source
  printf "%.2f x that / P (the slowest rank's parts x P over singlegauss's time, %d hosts, %d processes, order %d).\n",
    compute_factor, hosts_of(largest), procs_of[largest], serial_order
  print "Every step of a collective crosses the network (one process per node): the reduction a tree reduce then"
  print "a tree broadcast, 2 ceil(log2 P) steps of alpha + 12 beta; each broadcast the better of a binomial tree,"
  print "ceil(log2 P) (alpha + m beta), and a scatter then an allgather by recursive doubling, 2 ceil(log2 P) alpha"
  print "+ 2 m beta (P - 1) / P; the scatter and gather through the root's link, 8 N (N + 1) beta (P - 1) / P."
  split("16 32 64 128 256", process_counts, " ")
  split("8000 16000 32000 46340", cluster_orders, " ")
  split("10 GbE, TCP|10 GbE, TCP|InfiniBand-like", network_names, "|")
  split("20e-6 50e-6 2e-6", latencies, " ")
  split("1.1e9 1.1e9 10e9", bandwidths, " ")
  for (net = 1; net <= 3; net++) {
    a = latencies[net] + 0
    b = 1 / bandwidths[net]
    printf "\n%s (alpha %.0f µs, %.1f GB/s): speed-up (efficiency = speed-up / P)\n\n", network_names[net], a * 1e6,
      bandwidths[net] / 1e9
    head_line = "| N | singlegauss (s) |"
    rule = "|--:|--:|"
    for (k = 1; k <= 5; k++) { head_line = head_line " P = " process_counts[k] " |"; rule = rule "--:|" }
    print head_line " Most speed-up, at P (powers of 2 to 4096) |"
    print rule "--:|"
    for (m = 1; m <= 4; m++) {
      nn = cluster_orders[m] + 0
      line = sprintf("| %d | %.0f |", nn, serial_seconds(nn))
      for (k = 1; k <= 5; k++) {
        p = process_counts[k] + 0
        speedup = serial_seconds(nn) / cluster_time(nn, p, a, b)
        line = line sprintf(" %.1f (%.2f) |", speedup, speedup / p)
      }
      best_p = 1; best_speedup = 1
      for (p = 2; p <= 4096; p *= 2) {
        speedup = serial_seconds(nn) / cluster_time(nn, p, a, b)
        if (speedup > best_speedup) { best_speedup = speedup; best_p = p }
      }
      print line sprintf(" %.1f at %d |", best_speedup, best_p)
    }
    printf "\nSmallest order from which the network takes at most half of the time (collectives, scatter and\n"
    printf "gather no longer than the compute; the speed-up is then at least half the compute's P / %.2f), and\n", compute_factor
    printf "from which doubling the processes from P / 2 to P still gains 10%% or more:\n\n"
    print "| P | network <= half from N | doubling gains >= 10% from N |"
    print "|--:|--:|--:|"
    for (k = 1; k <= 5; k++) {
      p = process_counts[k] + 0
      half = "-"; gain = "-"
      for (nn = 500; nn <= 46340; nn += 500) {
        if (half == "-" && cluster_time(nn, p, a, b) <= 2 * compute_factor * serial_seconds(nn) / p) half = nn
        if (gain == "-" && cluster_time(nn, p / 2, a, b) >= 1.1 * cluster_time(nn, p, a, b)) gain = nn
      }
      if (half == "-") half = "> 46340"
      if (gain == "-") gain = "> 46340"
      printf "| %d | %s | %s |\n", p, half, gain
    }
  }
}
