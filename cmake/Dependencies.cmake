# Third-party libraries, all from Debian packages (scripts/setup.sh installs them).
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Network Multimedia MultimediaWidgets Svg DBus Concurrent Test)
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenCV REQUIRED COMPONENTS core imgproc aruco)
find_package(nlohmann_json REQUIRED)
find_package(GTest REQUIRED)
if(BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()

# cpp-httplib's compile definitions change class layouts, so it comes through its pkg-config target.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
# Video files (reading recorded flights, writing test clips) through the FFmpeg libraries.
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)

find_package(ZXing QUIET)
if(ZXing_FOUND)
  set(ZXING_TARGET ZXing::ZXing)
else()
  pkg_check_modules(ZXING REQUIRED IMPORTED_TARGET zxing)
  set(ZXING_TARGET PkgConfig::ZXING)
endif()

# libyuv ships no CMake or pkg-config file.
find_path(LIBYUV_INCLUDE_DIR libyuv.h REQUIRED)
find_library(LIBYUV_LIBRARY yuv REQUIRED)
add_library(libyuv::libyuv UNKNOWN IMPORTED)
set_target_properties(libyuv::libyuv PROPERTIES
  IMPORTED_LOCATION ${LIBYUV_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${LIBYUV_INCLUDE_DIR})
find_package(ZLIB REQUIRED)
