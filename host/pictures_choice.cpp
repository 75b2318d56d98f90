// --pictures and TAVARIX_PICTURES: how a terminal is to show pictures.
#include <string>

#include "host/host.h"
#include "host/options.h"

namespace host {

// The position of the text in PICTURES_CHOICES is cast to the enum, so that list must stay in the
// order of Pictures. Text not found leaves *pictures untouched, which ResolvePictures relies on to
// keep PICTURES_AUTO on an error.
bool ParsePictures(std::string_view text, Pictures* pictures) {
    int index = ChoiceIndex(PICTURES_CHOICES, std::string(text));
    if (index < 0) {
        return false;
    }
    *pictures = static_cast<Pictures>(index);
    return true;
}

const char* PicturesName(Pictures pictures) {
    switch (pictures) {
        case PICTURES_KITTY:
            return "kitty";
        case PICTURES_SIXEL:
            return "sixel";
        case PICTURES_BLOCKS:
            return "blocks";
        case PICTURES_AUTO:
            break;
    }
    return "auto";
}

// The option wins outright: a valid one, even "auto", returns before the environment is looked at.
bool ResolvePictures(const char* option, const char* environment, Pictures* pictures,
                     std::string* error) {
    *pictures = PICTURES_AUTO;
    if (option != nullptr) {
        if (!ParsePictures(option, pictures)) {
            *error =
                std::string("--pictures takes auto, kitty, sixel or blocks, not '") + option + "'";
            return false;
        }
        return true;
    }
    // A variable set but empty counts as unset, whereas an empty option still goes to
    // ParsePictures.
    if (environment != nullptr && *environment != '\0' && !ParsePictures(environment, pictures)) {
        *error = std::string("TAVARIX_PICTURES takes auto, kitty, sixel or blocks, not '") +
                 environment + "'";
        return false;
    }
    return true;
}

}  // namespace host
