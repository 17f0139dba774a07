// Where the saver window gets its picture finder from.
#pragma once

class PictureFinder;

// Makes the picture finder, whose constructor probes the first source; null when the heap
// cannot hold one.
PictureFinder* CreatePictureFinder();
