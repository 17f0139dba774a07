// The CD-ROM drives that the DOS CD-ROM extensions serve, and the volume label of a drive.
#pragma once

#include <cstdint>

// Number of CD-ROM drive letters; 0 without the extensions, -1 when they are older than 2.00.
int16_t CdromDriveCount();

// The drive letters in the order the extensions report them ("DE"), those beyond DOS's
// LASTDRIVE dropped; returns how many. `letters` holds at least 27 characters.
int16_t ListCdromDriveLetters(char* letters);

// The label of the disc in drive `letter` as typed (the dot of the 8.3 form removed), at
// most `maximum` characters; its length, or -1 when the drive has no label. `out` is left
// untouched on failure.
int16_t ReadVolumeLabel(char letter, char* out, int16_t maximum);
