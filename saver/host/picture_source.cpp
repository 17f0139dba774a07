// The saver window's picture finder and idle pattern.
#include "host/picture_source.h"

#include <new>

#include "slideshow/converging_points.h"
#include "sources/disk_picture_finder.h"

PictureFinder* CreatePictureFinder() {
    return new (std::nothrow) DiskPictureFinder;
}
