# The program's icon for the icon theme: the SVG the windows show, and PNG renderings of it
# in the sizes that desktops without SVG support look up.
find_program(RSVG_CONVERT rsvg-convert)
if(NOT RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert (Debian package librsvg2-bin) renders the icon; scripts/setup-debian.sh installs it")
endif()

set(ZEKO_ICON_SVG ${PROJECT_SOURCE_DIR}/app/res/zeko.svg)
set(ZEKO_ICON_PNGS)
foreach(size 16 22 24 32 48 64 128 256)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size})
  add_custom_command(
    OUTPUT ${dir}/zeko.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${dir}/zeko.png ${ZEKO_ICON_SVG}
    DEPENDS ${ZEKO_ICON_SVG}
    VERBATIM)
  list(APPEND ZEKO_ICON_PNGS ${dir}/zeko.png)
  install(FILES ${dir}/zeko.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(zeko_icons ALL DEPENDS ${ZEKO_ICON_PNGS})
install(FILES ${ZEKO_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
