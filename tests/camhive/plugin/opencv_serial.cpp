// Runs OpenCV on the calling thread in this test executable (see the header).
#include "camhive/support/opencv_serial.h"
