# Install layout and the Debian package (cmake --install, cpack).
# Included last from the top-level CMakeLists.txt, when every program target exists.
include(GNUInstallDirs)

set(GV_PACKAGE_NAME gardova)
set(gv_packaging_dir ${CMAKE_CURRENT_LIST_DIR})

# Programs: those that are built in this tree.
set(GV_INSTALLED_PROGRAMS)
foreach(program gvserver gvclient gvbackup gvlang gvsim gvcli gvdemo gvzlb)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    list(APPEND GV_INSTALLED_PROGRAMS ${program})
  endif()
endforeach()

# Desktop entries and icons of the window programs.
set(GV_DESKTOP_PROGRAMS)
foreach(program gvserver gvclient gvbackup gvlang)
  if(TARGET ${program})
    install(FILES ${gv_packaging_dir}/desktop/${program}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${gv_packaging_dir}/icons/${program}.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    list(APPEND GV_DESKTOP_PROGRAMS ${program})
  endif()
endforeach()

# The systemd unit is docs/gvserver.service with its own header, and ExecStart
# pointing at the installed gvserver. The install prefix is only known when
# installing (cpack installs under /usr whatever CMAKE_INSTALL_PREFIX says),
# so the template gets its path at install time.
set(gv_unit_source ${PROJECT_SOURCE_DIR}/docs/gvserver.service)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${gv_unit_source})
file(READ ${gv_unit_source} gv_unit)
string(FIND "${gv_unit}" "[Unit]" gv_unit_start)
string(FIND "${gv_unit}" "ExecStart=/usr/local/bin/gvserver " gv_unit_exec)
if(gv_unit_start EQUAL -1 OR gv_unit_exec EQUAL -1)
  message(FATAL_ERROR "docs/gvserver.service: no [Unit] section or no ExecStart=/usr/local/bin/gvserver line")
endif()
string(SUBSTRING "${gv_unit}" ${gv_unit_start} -1 gv_unit)
string(REPLACE "ExecStart=/usr/local/bin/gvserver " "ExecStart=@GV_UNIT_BINDIR@/gvserver " gv_unit "${gv_unit}")
file(READ ${gv_packaging_dir}/gvserver.service.head gv_unit_head)
set(gv_unit_template ${CMAKE_BINARY_DIR}/packaging/gvserver.service.in)
set(gv_unit_output ${CMAKE_BINARY_DIR}/packaging/installed/gvserver.service)
file(WRITE ${gv_unit_template} "${gv_unit_head}${gv_unit}")
if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
  set(gv_unit_bindir "${CMAKE_INSTALL_BINDIR}")
else()
  set(gv_unit_bindir "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}")
endif()
install(CODE "
  set(GV_UNIT_BINDIR \"${gv_unit_bindir}\")
  configure_file(\"${gv_unit_template}\" \"${gv_unit_output}\" @ONLY)
" COMPONENT service)
install(FILES ${gv_unit_output} DESTINATION lib/systemd/system COMPONENT service)

# Documentation; the option file that the postinst copies to /etc/gardova.
file(GLOB gv_docs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${gv_docs} DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The operator's guide shows these pictures.
file(GLOB gv_screens CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/screens/*.png)
install(FILES ${gv_screens} DESTINATION ${CMAKE_INSTALL_DOCDIR}/screens)
install(FILES ${gv_packaging_dir}/gvserver.conf DESTINATION ${CMAKE_INSTALL_DATADIR}/${GV_PACKAGE_NAME})

# What Debian puts beside every package's documentation: the machine-readable
# copyright file and the package's changelog, compressed with gzip -9n (no
# name or time stamp inside, so the same text gives the same bytes). The
# changelog's top entry gives the package version: the project version and
# the Debian revision.
set(gv_changelog ${gv_packaging_dir}/debian/changelog)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${gv_changelog})
file(STRINGS ${gv_changelog} gv_changelog_top LIMIT_COUNT 1)
if(NOT gv_changelog_top MATCHES "^${GV_PACKAGE_NAME} \\(([0-9][0-9.]*)-([0-9]+)\\) ")
  message(FATAL_ERROR "packaging/debian/changelog: the top line is not '${GV_PACKAGE_NAME} (<version>-<revision>) ...'")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/debian/changelog: the top entry is version ${CMAKE_MATCH_1}, the project ${PROJECT_VERSION}; add an entry")
endif()
set(GV_DEBIAN_REVISION ${CMAKE_MATCH_2})
find_program(GV_GZIP gzip REQUIRED)
set(gv_changelog_gz ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
execute_process(COMMAND ${GV_GZIP} -9n -c ${gv_changelog} OUTPUT_FILE ${gv_changelog_gz} RESULT_VARIABLE gv_gzip_status)
if(NOT gv_gzip_status EQUAL 0)
  message(FATAL_ERROR "gzip -9n packaging/debian/changelog: ${gv_gzip_status}")
endif()
install(FILES ${gv_changelog_gz} ${gv_packaging_dir}/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${gv_packaging_dir}/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME ${GV_PACKAGE_NAME})

# The .deb: cpack -G DEB in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${GV_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${GV_DEBIAN_REVISION})
set(CPACK_PACKAGE_VENDOR "Gardova")
set(CPACK_PACKAGE_CONTACT "Gardova maintainers <maintainers@gardova.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "card access control and time attendance")
# The extended description, in lines of at most 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "A communication server that polls door controllers over serial buses,\nTCP and UDP and records every card swipe, alarm and door event; a\nmanagement client; a backup tool; a language-table editor; a controller\nsimulator and a command-line client.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beside the shared libraries dpkg-shlibdeps finds: the users and groups of
# the maintainer scripts, the SQLite driver Qt loads as a plug-in.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser, libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6sql6-psql, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${gv_packaging_dir}/debian/postinst ${gv_packaging_dir}/debian/prerm ${gv_packaging_dir}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

# The layout check: installs into a temporary root, starts the installed
# server the way the unit does, builds the .deb and reads it back.
add_test(NAME packaging.layout
         COMMAND bash ${gv_packaging_dir}/tests/check-package.sh ${CMAKE_BINARY_DIR} ${gv_packaging_dir}
                 "${GV_INSTALLED_PROGRAMS}" "${GV_DESKTOP_PROGRAMS}")
set_tests_properties(packaging.layout PROPERTIES LABELS packaging TIMEOUT 240 RUN_SERIAL ON)
add_test(NAME packaging.maintainer-scripts
         COMMAND bash ${gv_packaging_dir}/tests/check-maintainer-scripts.sh ${gv_packaging_dir}/debian)
set_tests_properties(packaging.maintainer-scripts PROPERTIES LABELS packaging TIMEOUT 30)
