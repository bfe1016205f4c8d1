import QtQuick
import Korvalt.Core
import Korvalt.Kit.Types

// A text in the app's font at one step of its type scale. A step's value is
// its size in logical pixels at text scale 1; the theme's named styles sit on
// the same steps (bodyMedium on Body, labelSmall on LabelSmall, ...). Weight,
// colour and wrapping stay the text's own. A control's own font takes a step
// the same way: font.pixelSize: Math.round(AppText.Body * AppTheme.textScale).
Text {
    enum Role {
        Tiny = 10,
        LabelSmall = 11,
        Caption = 12,
        BodySmall = 13,
        Body = 14,
        BodyLarge = 15,
        TitleMedium = 16,
        Subtitle = 17,
        TitleLarge = 18,
        Heading = 20,
        HeadlineSmall = 22,
        Headline = 24,
        DisplayTiny = 26,
        DisplaySmall = 28,
        Display = 32,
        DisplayMedium = 40,
        DisplayLarge = 48
    }

    property int role: AppText.Body

    font.family: AppTheme.fontFamily
    // Rounded here: a binding compiled to C++ cuts a fraction off where the
    // interpreter rounds it, and the views run either way.
    font.pixelSize: Math.round(role * AppTheme.textScale)
}
