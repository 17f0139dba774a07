/*
 * Fails every lookup with error 21 and no path, whatever components it is given.
 */
#include "drive/missing_disc_drive.h"

namespace winhost::drive {

std::optional<kernel::ResolvedPath> MissingDiscDrive::Resolve(const std::vector<std::string>&,
                                                              DWORD* error) const {
    *error = 21;  // not ready
    return std::nullopt;
}

}  // namespace winhost::drive
