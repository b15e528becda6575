# Read by cpack before it packs (CPACK_PROJECT_CONFIG_FILE): every member of
# the zip, and the time stamp that strip writes into a
# Windows program, get the source's time, not the time of packing. A
# SOURCE_DATE_EPOCH given to cpack itself wins.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_KESMIRA_SOURCE_DATE_EPOCH}")
endif()
# A zip entry's time is in local time; UTC makes it the same in every zone.
set(ENV{TZ} UTC0)
