# What a build hands to its users: Release programs without symbols.
# Release carries no debug info to split off, so stripping at link time
# leaves nothing behind that a debugger could still use.
add_link_options($<$<CONFIG:Release>:-s>)
