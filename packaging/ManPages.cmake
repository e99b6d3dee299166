# The manual pages live beside the code whose options they describe; they are installed
# compressed, as man reads them and Debian expects them.
set(ZEKO_MAN_PAGES ${PROJECT_SOURCE_DIR}/cli/zeko-repair.1 ${PROJECT_SOURCE_DIR}/app/zeko.1)
set(ZEKO_MAN_PAGES_GZ)
foreach(page ${ZEKO_MAN_PAGES})
  get_filename_component(name ${page} NAME)
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/man/${name})
  add_custom_command(
    OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${page} ${copy}
    COMMAND ${GZIP_PROGRAM} -9nf ${copy}
    DEPENDS ${page}
    VERBATIM)
  list(APPEND ZEKO_MAN_PAGES_GZ ${copy}.gz)
endforeach()
add_custom_target(zeko_man_pages ALL DEPENDS ${ZEKO_MAN_PAGES_GZ})
install(FILES ${ZEKO_MAN_PAGES_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
