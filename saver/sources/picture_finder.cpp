/*
 * Defines the pointer through which callers share one finder.
 */
#include "sources/picture_finder.h"

// Null until assigned; being a raw pointer, it frees nothing itself.
PictureFinder* theFinder = nullptr;
