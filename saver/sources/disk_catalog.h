// The disk catalogs in "lumisca.ini": one section per disk, named by its volume label (or
// its root path), listing the directories that hold pictures and how many.
#pragma once

#include <cstdint>

extern const char catalogFileName[];  // "lumisca.ini", in the Windows directory

// Writes the included directory keys as K = count and the excluded ones as !K = count, each
// count taken from K, else from !K, else -1; the opposite key of each is deleted.
void SaveDirectoryLists(const char* section, const char* const* included, int16_t includedCount,
                        const char* const* excluded, int16_t excludedCount);

// Deletes a disk's whole catalog, so the disk is walked afresh next time.
void EraseCatalog(const char* section);

// Reads the file line by line and hands each section name to `add` ("<no name>" for "[]").
// Returns the number of names; 0 when the file cannot be opened.
using CatalogNameSink = void (*)(const char* name, void* context);
int16_t ListCatalogs(CatalogNameSink add, void* context);
