// A stand-in for the picture finder in the scheduler's tests: hands out the file names it
// was given, in order, once each (or round and round), from state Ready.
#pragma once

#include <string>
#include <vector>

#include "sources/picture_finder.h"

class GivenPictures : public PictureFinder {
  public:
    explicit GivenPictures(std::vector<std::string> names, bool repeat = false)
        : names_(std::move(names)), repeat_(repeat) {
        state = FinderReady;
    }

    void ProbeNextSource() override {}
    void StartScan() override {}
    int16_t ScanSlice() override { return 1; }
    bool NextPicture(OwnedString& fileName) override;
    uint32_t DirectoryTotal() override { return static_cast<uint32_t>(names_.size()); }

    int asked = 0;  // how often NextPicture was called

  private:
    std::vector<std::string> names_;
    bool repeat_;
    size_t next_ = 0;
};
