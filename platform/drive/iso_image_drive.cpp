/*
 * Presents an ISO image as a drive without unpacking it. Opening reuses the disc already held for
 * the drive number if the image is unchanged, and otherwise loads and holds a new one. Resolve
 * turns DOS components into a path below the image's own path, and Stat and List take such paths
 * back to entries of the same in-memory disc.
 */
#include "drive/iso_image_drive.h"

#include "drive/short_names.h"

namespace winhost::drive {
namespace {

constexpr DWORD kPathNotFound = 3;
constexpr DWORD kInvalidName = 123;

}  // namespace

std::unique_ptr<Drive> IsoImageDrive::Open(int number, const DriveConfig& config,
                                           const struct stat& image) {
    auto disc = HeldDisc(number, config.image, image);
    if (!disc) {
        disc = IsoDisc::Load(config.image, image);
        if (!disc) return nullptr;
        // The disc is held before it is moved into the drive, so that DiscOf can find it by path;
        // the table and the drive then share it.
        HoldDisc(number, disc);
    }
    return std::make_unique<IsoImageDrive>(number, config, std::move(disc));
}

std::optional<std::string> IsoImageDrive::RecordedLabel() const {
    return LabelOfDisc(config().image);
}

void IsoImageDrive::MediumSpace(uint64_t* freeBytes, uint64_t* totalBytes) const {
    *totalBytes = static_cast<uint64_t>(disc_->imageInfo().st_size);
    *freeBytes = 0;  // a disc is full
}

// Each component is looked up in its folder's listing, by its name on the disc or its 8.3
// name, without regard to case, as on a host folder.
std::optional<kernel::ResolvedPath> IsoImageDrive::Resolve(
    const std::vector<std::string>& components, DWORD* error) const {
    // The result begins as the root folder, which is the answer when there are no components.
    kernel::ResolvedPath result;
    result.drive = number();
    result.root = disc_->root();
    result.host = disc_->root();
    result.exists = true;
    result.isDirectory = true;
    const kernel::IsoEntry* at = disc_->Find(result.host);
    for (size_t i = 0; i < components.size(); ++i) {
        const bool last = i + 1 == components.size();
        // Trailing dots and spaces do not count: "README. " is looked up as "README". A component
        // of dots alone, such as "..", becomes empty and is refused as an invalid name.
        std::string name = components[i];
        while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
        bool control = false;
        // As an unsigned char, a byte above 0x7F is not taken for a negative value and so for a
        // control character.
        for (unsigned char c : name) control = control || c < 0x20;
        if (name.empty() || control || name.find_first_of("\"*:<>?|") != std::string::npos) {
            *error = kInvalidName;
            return std::nullopt;
        }
        auto listing = disc_->ListingOf(*at);
        const kernel::DirEntry* e = listing ? listing->Find(name) : nullptr;
        if (!e) {
            // A missing last component is still a result, marked as not existing, with the path it
            // would have; a missing folder before it is an error.
            if (!last) {
                *error = kPathNotFound;
                return std::nullopt;
            }
            result.host /= name;
            result.dosNames.push_back(kernel::UpperShortName(name));
            result.exists = false;
            result.isDirectory = false;
            break;
        }
        // This also ensures that the next round looks for a listing in a folder, not in a file.
        if (!last && !e->isDirectory) {
            *error = kPathNotFound;
            return std::nullopt;
        }
        // The entry's own name is passed on, since Child compares exactly while the typed name may
        // differ in case or be the 8.3 one.
        at = disc_->Child(*at, e->hostName);
        result.host /= e->hostName;
        result.dosNames.push_back(e->shortName);
        result.isDirectory = e->isDirectory;
    }
    return result;
}

bool IsoImageDrive::Stat(const std::filesystem::path& host, struct stat* st) const {
    const kernel::IsoEntry* entry = disc_->Find(host);
    if (!entry) return false;
    *st = disc_->StatOf(*entry);
    return true;
}

// The caller's stat is not consulted, because the listing was built when the disc was loaded. A
// file or an unknown path gives nullptr.
std::shared_ptr<const kernel::Listing> IsoImageDrive::List(const std::filesystem::path& host,
                                                           const struct stat&) const {
    const kernel::IsoEntry* entry = disc_->Find(host);
    return entry && entry->isDirectory ? disc_->ListingOf(*entry) : nullptr;
}

}  // namespace winhost::drive
