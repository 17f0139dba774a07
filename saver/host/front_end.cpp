// The saver's start on the host desktop: its front-end reads the host command line (picture
// folders, the screen-saver daemon's window) and then calls the entry routine, giving the
// settings that control.ini does not hold the front-end's values (front_end_values.cpp).
#include <win/windows.h>
#include <winhost/saver_front_end.h>

#include <vector>

#include "host/front_end_values.h"
#include "resources/lumisca_ids.h"

int main(int argc, char** argv) {
    // The values in winhost's form; they live as long as the run.
    static std::vector<winhost::SaverSettingValue> values;
    for (int i = 0; i < frontEndValueCount; ++i)
        values.push_back({frontEndValues[i].key, frontEndValues[i].value,
                          frontEndValues[i].onlyWithoutOpticalDrive});
    const winhost::SaverFrontEndProfile profile = {IDS_SAVER_SECTION, values.data(),
                                                   static_cast<int>(values.size())};
    return winhost::RunSaverFrontEnd(argc, argv, &WinMain, profile);
}
