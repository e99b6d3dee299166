# `cpack` in a build tree makes zeko_<version>_<arch>.deb from what that tree installs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zeko)
set(CPACK_PACKAGE_VENDOR "Quorvane Software")
set(CPACK_PACKAGE_CONTACT "Quorvane Software <support@quorvane.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "repair tool for damaged RAR archives")
set(CPACK_PACKAGE_DESCRIPTION [=[ZEKO repairs damaged RAR archives, in the RAR 1.5 to 4.x format and in
RAR 5.0, also when their first bytes or headers in the middle were
destroyed. It scans an archive byte by byte for the file headers that are
still intact, rebuilds a clean archive from them and recovers every item it
can into an output directory, reporting how much of each item was
recovered. The damaged archive itself is never changed.

This package holds the desktop program zeko and the command-line tool
zeko-repair.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Only what a user needs: the engine's header and link name stay out.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};Runtime;/")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION non-free/utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.quorvane.example")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The dependencies come from the libraries the programs are linked with, as dpkg-shlibdeps
# finds them; libzeko, part of the package, is found through the programs' run path.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The windows' SVG pictures are drawn by a Qt plugin, loaded at run time where dpkg-shlibdeps
# cannot see it: the package that holds the plugin Qt was found with is asked of dpkg.
find_package(Qt6 REQUIRED COMPONENTS Gui)
find_package(Qt6QSvgIconPlugin REQUIRED CONFIG PATHS ${Qt6Gui_DIR} NO_DEFAULT_PATH)
get_target_property(ZEKO_SVG_ICON_PLUGIN Qt6::QSvgIconPlugin LOCATION)
find_program(DPKG_QUERY dpkg-query)
if(DPKG_QUERY)
  execute_process(COMMAND ${DPKG_QUERY} --search ${ZEKO_SVG_ICON_PLUGIN}
    OUTPUT_VARIABLE owner RESULT_VARIABLE status ERROR_QUIET)
  if(status EQUAL 0 AND owner MATCHES "^([^:,]+)")
    set(CPACK_DEBIAN_PACKAGE_DEPENDS ${CMAKE_MATCH_1})
  endif()
endif()

include(CPack)
