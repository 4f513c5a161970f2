// The colours of the console's text attributes, for a front end that draws
// the console itself (the page): the 16 colours of the DOS text screen, and
// a colour that keeps a text legible where its attribute would not.
#pragma once

// What a text attribute shows: its foreground and background as "#rrggbb",
// the foreground moved to be legible where needed, and its blinking.
struct AttributeColours {
    char foreground[8];
    char background[8];
    bool lifted;  // the foreground is not the attribute's own, which is too close to its background
    bool blink;
};

// The colours of `attribute`: its low four bits give the foreground, bits
// 4-6 the background, bit 7 makes it blink. A foreground too close to its
// background to read (blue on black, black on black: a contrast below
// 4.5:1) is shown in its bright variant, or failing that moved towards white
// or black, as far as it takes to reach 4.5:1.
AttributeColours attributeColours(int attribute);
