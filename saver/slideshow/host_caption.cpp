#include "slideshow/host_caption.h"

#include <winhost/host_run.h>
#include <winhost/host_text.h>

#include <optional>
#include <string>

#include "common/saver_globals.h"
#include "settings/settings.h"
#include "slideshow/slide.h"
#include "slideshow/slide_scheduler.h"

namespace {

// Six millimetres a line, about what a photo frame's caption is read at across a room.
constexpr int kLineTenthsOfMillimetre = 60;
// Without the screen's size: a fortieth of its height, and never below the system font's.
constexpr int kLineShareOfHeight = 40;
constexpr int kLeastLineHeight = 16;

std::string DayOf(const std::string& dateTime) {
    return dateTime.size() >= 10 ? dateTime.substr(0, 10) : dateTime;
}

// The day the file was last written, from the directory search, as "YYYY-MM-DD".
std::string FileDay(const char* path) {
    _find_t entry;
    if (_dos_findfirst(path, _A_HIDDEN | _A_SYSTEM | _A_RDONLY, &entry) != 0) return "";
    unsigned year = 1980u + (entry.wr_date >> 9), month = (entry.wr_date >> 5) & 15u,
             day = entry.wr_date & 31u;
    if (month < 1 || month > 12 || day < 1) return "";
    char text[16];
    wsprintf(text, "%04u-%02u-%02u", year, month, day);
    return text;
}

HFONT CaptionFont(int height) {
    return CreateFont(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH,
                      "Arial");
}

}  // namespace

bool HostCaptionFields(const Slide& slide, std::string_view captionTemplate,
                       CaptionFields& fields) {
    std::optional<std::string> name = winhost::HostNameOnDrive(slide.fileName);
    if (!name) return false;
    // From the drive's root: the picture folder's own name first when there is one folder,
    // which the caption leaves out.
    std::string path = *name;
    size_t slash = path.find('/');
    if (frontEndFolderCount == 1 && slash != std::string::npos) path.erase(0, slash + 1);
    fields.path = path;
    size_t last = path.rfind('/');
    fields.name = last == std::string::npos ? path : path.substr(last + 1);
    fields.folder = last == std::string::npos ? "" : path.substr(0, last);
    fields.date = DayOf(slide.text.dateTaken);
    // The file's day costs a directory search: only for a caption that shows it.
    if (fields.date.empty() && captionTemplate.find("{date}") != std::string_view::npos)
        fields.date = FileDay(slide.fileName);
    fields.camera = slide.text.camera;
    fields.title = slide.text.title;
    return true;
}

int CaptionLineHeight(HDC dc) {
    int millimetres = GetDeviceCaps(dc, VERTSIZE), rows = GetDeviceCaps(dc, VERTRES);
    int height = millimetres > 0 && rows > 0 ? rows * kLineTenthsOfMillimetre / (millimetres * 10)
                                             : rows / kLineShareOfHeight;
    return height > kLeastLineHeight ? height : kLeastLineHeight;
}

bool DrawHostCaption(const Slide& slide, HDC dc) {
    const char* chosen = theSettings != nullptr ? theSettings->more.caption : "";
    const std::string_view captionTemplate =
        chosen[0] != '\0' ? std::string_view(chosen) : kDefaultCaptionTemplate;
    // A moving picture draws its caption with every frame: the text is made once per picture
    // (its host name and file day are looked up), and kept while the picture and template stay.
    static struct {
        std::string fileName, captionTemplate, words, caption;
        bool hostName = false;
    } made;
    if (slide.fileName == nullptr) return false;
    const std::string words =
        slide.text.dateTaken + '\n' + slide.text.camera + '\n' + slide.text.title;
    if (made.fileName != slide.fileName || made.captionTemplate != captionTemplate ||
        made.words != words) {
        CaptionFields fields;
        made.hostName = HostCaptionFields(slide, captionTemplate, fields);
        made.caption = made.hostName ? FormatCaption(captionTemplate, fields) : "";
        made.fileName = slide.fileName;
        made.captionTemplate = std::string(captionTemplate);
        made.words = words;
    }
    if (!made.hostName) return false;
    const std::string& caption = made.caption;
    if (caption.empty()) return true;  // nothing the template asks for is known

    const int lineHeight = CaptionLineHeight(dc);
    const int outline = lineHeight / 18 > 1 ? lineHeight / 18 : 1;
    HFONT font = CaptionFont(lineHeight);
    HGDIOBJ previous = font != nullptr ? SelectObject(dc, font) : nullptr;
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    const int height = metrics.tmHeight + 2 * outline;

    // Above the picture at its left edge when there is room, else in the screen's corner.
    const Settings* settings = theSettings;
    const bool fittedTable =
        settings != nullptr && settings->FitToScreen && settings->photoCdPicture;
    POINT at = {0, 0};
    if (slide.rect.left >= 0 && slide.rect.top >= height && !fittedTable)
        at = {slide.rect.left, slide.rect.top - height};
    const int indent = winhost::HostTextWidth(dc, "  ");
    const int x = at.x + indent, y = at.y + outline;
    const int room = theScheduler->screenWidth - at.x - 2 * indent - 2 * outline;

    // The outline: the text in black around its place, then the text in white.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    for (int dy = -outline; dy <= outline; dy += outline)
        for (int dx = -outline; dx <= outline; dx += outline)
            if (dx != 0 || dy != 0) winhost::DrawHostText(dc, x + dx, y + dy, caption, room);
    SetTextColor(dc, RGB(255, 255, 255));
    winhost::DrawHostText(dc, x, y, caption, room);
    if (previous != nullptr) SelectObject(dc, previous);
    if (font != nullptr) DeleteObject(font);
    return true;
}
