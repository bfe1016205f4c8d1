#pragma once

#include <QString>

// The system clipboard's text.
class Clipboard {
  public:
    virtual ~Clipboard() = default;

    virtual void setText(const QString& text) = 0;
    [[nodiscard]] virtual QString text() const = 0;

    // The clipboard in use: the system one unless a test set another.
    static Clipboard& current();
    // nullptr restores the system clipboard. The caller keeps ownership.
    static void setCurrent(Clipboard *clipboard);

  private:
    static inline Clipboard *s_current = nullptr;
};

// QGuiApplication's clipboard; without a GUI application it does nothing.
class SystemClipboard final : public Clipboard {
  public:
    void setText(const QString& text) override;
    [[nodiscard]] QString text() const override;
};
