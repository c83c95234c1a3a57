// The suite's default colours: one profile value name and one default colour for each of
// the 256 entries of the application palette.
//
// The name of entry i is "palID_" followed by i, except the named colours (the month
// colours, the morning and afternoon colours and the address colours). A default of -1
// means that the entry has none and keeps the halftone palette's colour. Colours are in the
// system's RGB form, red in the low byte.
//
// The table is a constant, complete as soon as the module holding it is loaded. Every module
// that needs it (the parts library, the image viewer) compiles its own copy of
// PimColorDefaults.cpp; it is not exported. Free of the platform's headers.
#pragma once

struct PimColorDefault {
    const char* name;
    long color;
};

enum { PIM_COLOR_DEFAULT_COUNT = 256 };

extern const PimColorDefault PimColorDefaults[PIM_COLOR_DEFAULT_COUNT];
