#include "drive/iso_image_drive.h"

#include <map>
#include <mutex>

#include "drive/iso_cache.h"

namespace winhost::drive {
namespace {

// The image each drive held when it was last asked, and where its files are.
struct ImageState {
    std::filesystem::path image;
    timespec modified{};
    off_t size = -1;
    std::optional<std::filesystem::path> folder;
};

struct Images {
    std::mutex mutex;
    std::map<int, ImageState> byDrive;
};

Images& TheImages() {
    static Images* images = new Images;
    return *images;
}

ResetHook forgetImages([] {
    Images& images = TheImages();
    std::lock_guard lock(images.mutex);
    images.byDrive.clear();
});

std::optional<std::filesystem::path> FilesOf(int number, const DriveConfig& config,
                                             const struct stat& st) {
    Images& images = TheImages();
    {
        std::lock_guard lock(images.mutex);
        auto it = images.byDrive.find(number);
        if (it != images.byDrive.end() && it->second.image == config.image &&
            it->second.size == st.st_size && it->second.modified.tv_sec == st.st_mtim.tv_sec &&
            it->second.modified.tv_nsec == st.st_mtim.tv_nsec)
            return it->second.folder;
    }
    auto folder = kernel::UnpackedImage(config.image, Config().prefix);
    std::lock_guard lock(images.mutex);
    images.byDrive[number] = ImageState{config.image, st.st_mtim, st.st_size, folder};
    return folder;
}

}  // namespace

std::unique_ptr<Drive> IsoImageDrive::Open(int number, const DriveConfig& config,
                                           const struct stat& image) {
    auto files = FilesOf(number, config, image);
    if (!files) return nullptr;
    return std::make_unique<IsoImageDrive>(number, config, *files);
}

std::optional<std::string> IsoImageDrive::RecordedLabel() const {
    if (auto label = LabelOfDisc(config().image)) return label;
    return HostFolderDrive::RecordedLabel();
}

}  // namespace winhost::drive
