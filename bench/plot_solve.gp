# The solve benchmarks' plots, from the data that the scripts leave in DATA.
# bench/solve_bench.sh: GFLOPS against order beside dgesv, the axis topped
# at the DGEMM peak (or at the highest rate, should one pass it), and speed-up
# against process count beside pdgesv, topped at the largest count.
#   gnuplot -e "data='DIR'; output='FILE'; peak=P; ymax=Y; maxprocs=N; serial_orders='1000 2000 4000 8000'; orders='4000 8000'" plot_solve.gp
# bench/breakdown_bench.sh (scaling=1): for each system, speed-up over
# singlegauss alone and efficiency against process count, beside the ideal,
# the machine's ceiling, the stripes' bound and pdgesv; DIR/scale_SYSTEM_ORDER.dat
# holds P, speed-up, ceiling, stripes' bound, pdgesv's speed-up.
#   gnuplot -e "data='DIR'; output='FILE'; scaling=1; maxprocs=N; orders='8000 16000'" plot_solve.gp
# Both take stamp='DATE, commit C, MACHINE', printed under the panels.
# One colour per order in the panels against processes.
set linetype 11 linecolor rgb "#d62728" linewidth 1.5
set linetype 12 linecolor rgb "#1f77b4" linewidth 1.5
set linetype 13 linecolor rgb "#2ca02c" linewidth 1.5
set linetype 14 linecolor rgb "#9467bd" linewidth 1.5

if (exists("scaling")) {
  set terminal pngcairo size 1500,1100 font "DejaVu Sans,11"
  set output output
  set multiplot layout 2,2 margins 0.06, 0.98, 0.1, 0.95 spacing 0.08
  if (exists("stamp")) { set label 99 stamp at screen 0.01, 0.015 font ",9" textcolor rgb "gray30" }
  set grid
  set xlabel "processes P"
  set xrange [1:maxprocs * 1.05]
  set xtics 1, 1, maxprocs
  set datafile missing NaN
  do for [sys in "test dense"] {
    set title sys." system: speed-up over singlegauss alone"
    set ylabel "speed-up"
    set yrange [0:maxprocs * 1.02]
    set key top left Left reverse font ",10"
    plot x with lines dt 3 lc rgb "gray50" title "ideal: P", \
         for [i = 1:words(orders)] data."/scale_".sys."_".word(orders, i).".dat" using 1:2 \
             with linespoints pt 7 lc i + 10 title "stripegauss, N = ".word(orders, i), \
         for [i = 1:words(orders)] data."/scale_".sys."_".word(orders, i).".dat" using 1:3 \
             with linespoints pt 4 dt 2 lc i + 10 title "ceiling: P singlegauss at once, N = ".word(orders, i), \
         for [i = 1:words(orders)] data."/scale_".sys."_".word(orders, i).".dat" using 1:4 \
             with linespoints pt 2 dt 4 lc i + 10 title "stripes' bound, N = ".word(orders, i), \
         for [i = 1:words(orders)] data."/scale_".sys."_".word(orders, i).".dat" using 1:5 \
             with linespoints pt 6 dt 5 lc i + 10 title "pdgesv, N = ".word(orders, i)
    set title sys." system: efficiency (speed-up / P)"
    set ylabel "speed-up / P"
    set yrange [0:1.1]
    unset key
    plot 1 with lines dt 3 lc rgb "gray50", \
         for [i = 1:words(orders)] data."/scale_".sys."_".word(orders, i).".dat" using 1:($2 / $1) \
             with linespoints pt 7 lc i + 10, \
         for [i = 1:words(orders)] data."/scale_".sys."_".word(orders, i).".dat" using 1:($3 / $1) \
             with linespoints pt 4 dt 2 lc i + 10, \
         for [i = 1:words(orders)] data."/scale_".sys."_".word(orders, i).".dat" using 1:($4 / $1) \
             with linespoints pt 2 dt 4 lc i + 10, \
         for [i = 1:words(orders)] data."/scale_".sys."_".word(orders, i).".dat" using 1:($5 / $1) \
             with linespoints pt 6 dt 5 lc i + 10
  }
  unset multiplot
  exit
}

set terminal pngcairo size 1400,560 font "DejaVu Sans,11"
set output output
set multiplot layout 1,2 margins 0.06, 0.98, 0.14, 0.92 spacing 0.08
if (exists("stamp")) { set label 99 stamp at screen 0.01, 0.02 font ",9" textcolor rgb "gray30" }

set title "One core: GFLOPS against order (2N^3/3 per solve, median time)"
set xlabel "order N"
set ylabel "GFLOPS"
set logscale x 2
xfirst = word(serial_orders, 1) + 0
xlast = word(serial_orders, words(serial_orders)) + 0
set xrange [xfirst / 1.4 : xlast * 1.4]
set xtics ()
do for [i = 1:words(serial_orders)] { eval sprintf("set xtics add (%s)", word(serial_orders, i)) }
set yrange [0:ymax * 1.02]
set key bottom right
set grid
set arrow 1 from xfirst / 1.4, peak to xlast * 1.4, peak nohead dashtype 2 linecolor rgb "gray40"
# The peak is cblas_dgemm's best measured rate at one order on this host, not
# the hardware's: on a shared host a solve's best run can pass it.
set label 1 sprintf("dgemm peak %.1f (measured, fused multiply-add)", peak) at xfirst / 1.3, peak * 0.97 textcolor rgb "gray40"
plot data."/gflops_singlegauss_test.dat" using 1:2 with linespoints pt 7 lc rgb "#d62728" title "singlegauss, test system", \
     data."/gflops_singlegauss_dense.dat" using 1:2 with linespoints pt 5 lc rgb "#ff7f0e" title "singlegauss, dense system", \
     data."/gflops_dgesv_test.dat" using 1:2 with linespoints pt 6 dt 2 lc rgb "#1f77b4" title "dgesv (OpenBLAS), test system", \
     data."/gflops_dgesv_dense.dat" using 1:2 with linespoints pt 4 dt 2 lc rgb "#17becf" title "dgesv (OpenBLAS), dense system"

unset arrow 1
unset label 1
unset logscale x
set title "Processes: speed-up over the serial solve (test system)"
set xlabel "processes P"
set ylabel "speed-up"
set xrange [0.8:maxprocs * 1.05]
set xtics 1, 1, maxprocs
set yrange [0:maxprocs * 1.02]
set key top left
plot x with lines dt 3 lc rgb "gray50" title "ideal: P", \
     0.7 * x with lines dt 2 lc rgb "gray70" title "target: 0.7 P", \
     for [i = 1:words(orders)] data."/speedup_stripegauss_".word(orders, i).".dat" using 1:2 \
         with linespoints pt 7 lc i + 10 title "stripegauss / singlegauss, N = ".word(orders, i), \
     for [i = 1:words(orders)] data."/speedup_pdgesv_".word(orders, i).".dat" using 1:2 \
         with linespoints pt 6 dt 2 lc i + 10 title "pdgesv / dgesv, N = ".word(orders, i)

unset multiplot
