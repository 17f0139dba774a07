// Caption templates as a person types them, against pictures that have some fields and lack
// others: what shows, what drops out with its separator, what stays as typed.
#include <gtest/gtest.h>

#include "slideshow/caption_template.h"

namespace {

// The tests clear single fields of this set. The path is put together from folder and name, so the
// row for the default template can expect full.path. Folder and title hold two-byte UTF-8 letters
// and a four-byte emoji, which must come through unchanged.
CaptionFields Full() {
    CaptionFields f;
    f.name = "IMG_0004.JPG";
    f.folder = "2023-07 Urlaub in \xC3\x85re";
    f.path = f.folder + "/" + f.name;
    f.date = "2023-07-14";
    f.camera = "NIKON D750";
    f.title = "\xD0\x9C\xD0\xBE\xD1\x80\xD0\xB5 \xF0\x9F\x8C\x8A";
    return f;
}

}  // namespace

TEST(CaptionTemplate, FieldsFillInAndMissingOnesTakeTheirSeparatorWithThem) {
    CaptionFields full = Full();
    CaptionFields noDate = full, noCamera = full, onlyName = CaptionFields{}, nothing;
    noDate.date.clear();
    noCamera.camera.clear();
    onlyName.name = "a.png";
    const std::string mid = " \xC2\xB7 ";  // " · "
    // The rows refer to the field sets above instead of copying them. With the camera missing,
    // "{date} · {camera} — {title}" keeps the separator before it and loses the dash after it; in
    // "Taken {date}, {camera}." no field follows, so the ", " before it goes and the full stop
    // stays.
    struct Case {
        const char* what;
        std::string captionTemplate;
        const CaptionFields& fields;
        std::string caption;
    } cases[] = {
        {"every field", "{date} · {folder}", full,
         "2023-07-14" + mid + "2023-07 Urlaub in \xC3\x85re"},
        {"the default", std::string(kDefaultCaptionTemplate), full, full.path},
        {"the first missing", "{date} · {folder}", noDate, full.folder},
        {"one in the middle missing", "{date} · {camera} — {title}", noCamera,
         "2023-07-14" + mid + full.title},
        {"the last missing", "{title} · {date}", noDate, full.title},
        {"all but one missing", "{date} · {camera} · {name} · {title}", onlyName, "a.png"},
        {"text around the fields stays", "Taken {date}, {camera}.", noCamera, "Taken 2023-07-14."},
        {"nothing known: no caption", "{date} · {camera}", nothing, ""},
        {"an unknown name stays as typed", "{when} {name}", full, "{when} IMG_0004.JPG"},
        {"no field at all", "Holiday", nothing, "Holiday"},
        {"an unclosed brace", "{name} {dat", full, "IMG_0004.JPG {dat"},
        {"the same field twice", "{name}/{name}", full, "IMG_0004.JPG/IMG_0004.JPG"},
        {"blank separators", "{camera}  {title}", full, "NIKON D750  " + full.title},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FormatCaption(c.captionTemplate, c.fields), c.caption);
    }
}

// One field that comes from inside the picture is enough, wherever it stands: beside a field that
// needs no reading, as in "{folder} {camera}", or with text stuck to its brace.
TEST(CaptionTemplate, OnlyThePhotosOwnFieldsNeedItsFileRead) {
    EXPECT_FALSE(CaptionReadsPicture("{path}"));
    EXPECT_FALSE(CaptionReadsPicture("{name} in {folder}"));
    EXPECT_TRUE(CaptionReadsPicture("{date}"));
    EXPECT_TRUE(CaptionReadsPicture("{folder} {camera}"));
    EXPECT_TRUE(CaptionReadsPicture("x{title}"));
}
