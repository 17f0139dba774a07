// A front-end run's caption template: text with fields in braces ("{date} · {folder}"). A
// field with no value drops out with the separator after it (the one before it when it is the
// last), so that no separator dangles; a name in braces that is no field stays as typed.
#pragma once

#include <string>
#include <string_view>

// The fields' values; an empty one has no value.
struct CaptionFields {
    std::string name;    // {name}: the file's own name
    std::string folder;  // {folder}: its folder, from the picture folder down
    std::string path;    // {path}: the folder and the name, as captions show them by default
    std::string date;    // {date}: the day it was taken, else the file's day
    std::string camera;  // {camera}
    std::string title;   // {title}: its own title or description
};

// What a template without a field of its own shows: the path.
constexpr std::string_view kDefaultCaptionTemplate = "{path}";

// The caption, blanks around it trimmed; "" when every field of the template is without a
// value.
std::string FormatCaption(std::string_view captionTemplate, const CaptionFields& fields);
// Whether the template asks for the words the picture file carries ({date}, {camera},
// {title}).
bool CaptionReadsPicture(std::string_view captionTemplate);
