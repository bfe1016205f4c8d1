import QtQuick
import QtQuick.Controls
import Korvalt.Core
import Korvalt.Kit.Types

// A plain multi-line text field in the app's font (the text-area twin of
// AppTextField, without its box).
TextArea {
    font.family: AppTheme.fontFamily
    font.pixelSize: Math.round(AppText.BodyLarge * AppTheme.textScale)
    cursorDelegate: TextCursor {}
}
