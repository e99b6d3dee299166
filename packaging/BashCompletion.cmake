# Bash completion of zeko-repair. The --lang codes are those of the engine's texts, taken
# from their file names ("1031-DEU.txt"), so that a language added there is completed too.
file(GLOB texts RELATIVE ${PROJECT_SOURCE_DIR}/resources/engine-texts CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/resources/engine-texts/*.txt)
list(TRANSFORM texts REPLACE "^[0-9]+-([A-Z]+)\\.txt$" "\\1")
list(SORT texts)
list(JOIN texts " " ZEKO_LANGUAGE_CODES)
configure_file(zeko-repair.bash.in ${CMAKE_CURRENT_BINARY_DIR}/completions/zeko-repair @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/completions/zeko-repair
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
