# How the application is installed (`cmake --install`) and packaged (`cpack` makes a .deb).
#
# Layout under the prefix (/usr in the package):
#   lib/zelvora_vantorq/       the program, its libraries (App, engine, camhive), the stand-in
#                              service, aruco-eval (the marker detection on a folder of frames) and
#                              lap-eval (lap timing of video recordings);
#                              the program finds its libraries through RPATH $ORIGIN and its
#                              assets beside itself
#   lib/zelvora_vantorq/assets -> ../../share/zelvora_vantorq/assets
#   share/zelvora_vantorq/assets/   pictures, sounds, clips
#   bin/zelvora_vantorq -> ../lib/zelvora_vantorq/zelvora_vantorq
#   share/applications/zelvora_vantorq.desktop, share/pixmaps/zelvora_vantorq.png
# The program's folder is where the executable really lies (the symlink in bin/ is resolved), so
# RPATH and the asset search work from every way it is started.
set(ZV_PRIVATE_DIR lib/zelvora_vantorq)
set(ZV_DATA_DIR share/zelvora_vantorq)

foreach(target zelvora_vantorq competition-standin aruco-eval lap-eval App engine camhive)
  if(TARGET ${target})
    install(TARGETS ${target} RUNTIME DESTINATION ${ZV_PRIVATE_DIR}
                              LIBRARY DESTINATION ${ZV_PRIVATE_DIR})
  endif()
endforeach()

if(EXISTS ${CMAKE_SOURCE_DIR}/assets)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${ZV_DATA_DIR}/assets)
  install(FILES ${CMAKE_SOURCE_DIR}/assets/images/login_icon.png DESTINATION share/pixmaps
          RENAME zelvora_vantorq.png)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/zelvora_vantorq.desktop DESTINATION share/applications)

# Relative symlinks, made here and installed as links, so the tree can be moved as a whole.
set(ZV_LINK_DIR ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${ZV_LINK_DIR}/bin ${ZV_LINK_DIR}/private)
file(CREATE_LINK ../lib/zelvora_vantorq/zelvora_vantorq ${ZV_LINK_DIR}/bin/zelvora_vantorq SYMBOLIC)
file(CREATE_LINK ../../${ZV_DATA_DIR}/assets ${ZV_LINK_DIR}/private/assets SYMBOLIC)
install(FILES ${ZV_LINK_DIR}/bin/zelvora_vantorq DESTINATION bin)
install(FILES ${ZV_LINK_DIR}/private/assets DESTINATION ${ZV_PRIVATE_DIR})

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelvora-vantorq)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Zelvora")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Venue display and camera lap timing for FPV drone races")
set(CPACK_PACKAGE_DESCRIPTION
    "Shows a competition on the venue screen (boards, ranking, knockout bracket, podium) with\n\
data from the organiser's service, and times laps with USB cameras that read ArUco markers\n\
on the gates.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Zelvora venue software <venue-software@zelvora.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://zelvora.invalid/")
# Libraries the binaries link are found by dpkg-shlibdeps (our own ones in the private folder);
# what is loaded at run time is named here: GStreamer plug-ins decode the sounds (MP3) and the
# transition clips (QuickTime/H.264) for Qt Multimedia, and the CJK font draws the Chinese texts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-libav, fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gstreamer1.0-plugins-bad")
include(CPack)
