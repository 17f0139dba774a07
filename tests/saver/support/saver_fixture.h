// A machine with the saver's settings, a full-screen window and a scheduler whose picture
// finder hands out given files: the slideshow without the rest of the saver.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <win/windows.h>
#include <winhost/clock.h>
#include <winhost/testing.h>

#include "given_pictures.h"
#include "common/saver_globals.h"
#include "saver_test_support.h"
#include "settings/settings.h"
#include "slideshow/slide.h"
#include "slideshow/slide_scheduler.h"

namespace saver_test {

std::string MachineIni(int width, int height, bool palette);

class SlideshowFixture {
  public:
    explicit SlideshowFixture(const std::string& machineIni = MachineIni(640, 480, false));
    ~SlideshowFixture();

    // Writes a picture below drive C and returns its Windows path.
    std::string AddPicture(const std::string& name, const BmpPicture& picture);
    // Settings, then the finder with these files, then the scheduler.
    void Start(std::vector<std::string> files, bool repeat = false);
    // Moves the machine's clock on by `ms` and runs one scheduler step.
    void TickAfter(uint32_t ms);
    void Advance(uint32_t ms) { winhost::ClockAdvanceTo(winhost::ClockNow() + ms); }

    int16_t Occupied() const;
    // The slide in a slot, or null.
    Slide* SlotSlide(int index) const { return theScheduler->slots[index]; }
    Slide* ShowingSlide() const;

    std::unique_ptr<winhost::testing::TestMachine> machine;
    GivenPictures* finder = nullptr;
    HWND window = nullptr;
};

}  // namespace saver_test
