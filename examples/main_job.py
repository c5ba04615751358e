"""Main job: builds a monthly time grid and prints it."""
import kestrova as k

ref = k.Date(15, 1, 2025)
grid = k.core_TimeGrid(ref, 2, "endofmonth")
print("kestrova", k.__version__)
print("monthly grid from %s, %d points" % (ref.ISO(), len(grid)))
print("%4s  %-10s  %8s  %8s" % ("i", "date", "time", "dt"))
dts = [0.0] + list(grid.dts())
for i, (t, d) in enumerate(zip(grid.times(), grid.dates())):
    print("%4d  %-10s  %8.5f  %8.5f" % (i, d.ISO(), t, dts[i]))
