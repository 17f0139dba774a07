#include "dos/volume_label.h"

#include "drive/drive.h"

namespace winhost::dos {

std::optional<std::string> RawVolumeLabel(int drive) {
    auto found = drive::DriveAt(drive);
    if (!found || !found->HasDisc()) return std::nullopt;  // no disc, no label
    if (found->config().label) {
        if (found->config().label->empty()) return std::nullopt;
        return *found->config().label;
    }
    return found->RecordedLabel();
}

}  // namespace winhost::dos
