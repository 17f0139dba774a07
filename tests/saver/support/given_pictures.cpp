/*
 * Moves an index through the names; an empty list returns false even when repeating.
 */
#include "given_pictures.h"

bool GivenPictures::NextPicture(OwnedString& fileName) {
    ++asked;
    if (next_ >= names_.size()) {
        if (!repeat_ || names_.empty()) return false;
        next_ = 0;
    }
    fileName = names_[next_++].c_str();
    return true;
}
