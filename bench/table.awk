# Prints benchmark rows (tab-separated: figure, median, yardstick median,
# ratio, goal, verdict) as one aligned table.
BEGIN { FS = "\t"; n = 0 }
{ for (i = 1; i <= 6; i++) cell[n, i] = $i; n++ }
END {
  split("figure / yardstick|median|yardstick median|ratio|goal|verdict", head, "|")
  for (i = 1; i <= 6; i++) {
    width[i] = length(head[i])
    for (r = 0; r < n; r++) if (length(cell[r, i]) > width[i]) width[i] = length(cell[r, i])
  }
  line = ""; rule = ""
  for (i = 1; i <= 6; i++) {
    line = line sprintf("%-*s  ", width[i], head[i])
    rule = rule sprintf("%s  ", substr("--------------------------------------------------------------------------------", 1, width[i]))
  }
  print line; print rule
  for (r = 0; r < n; r++) {
    line = ""
    for (i = 1; i <= 6; i++) line = line sprintf("%-*s  ", width[i], cell[r, i])
    print line
  }
}
