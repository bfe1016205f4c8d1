/*
 * Maps a ledger row's tone to a colour for the light or dark theme, with the text colour for tones
 * not listed.
 */
#include "features/ledger/ledger_colors.h"

#include "features/ledger/ledger_row_model.h"

QColor LedgerColors::tone(int tone, bool dark, const QColor& text) {
    switch (tone) {
        case LedgerRowModel::Positive:
            return dark ? QColor(0x1DB954) : QColor(0x15803D);
        case LedgerRowModel::Warning:
            return dark ? QColor(0xFF8A65) : QColor(0xC2410C);
        case LedgerRowModel::Attention:
            return dark ? QColor(0xF59E0B) : QColor(0xB45309);
        case LedgerRowModel::Muted: {
            QColor muted = text;
            // Scales the text's own alpha: 0.8 becomes 0.44, so translucent text stays fainter
            // still.
            muted.setAlphaF(text.alphaF() * 0.55f);
            return muted;
        }
        default:
            return text;
    }
}

#include "moc_ledger_colors.cpp"
