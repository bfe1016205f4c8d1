#pragma once

#include <QString>

// The system clipboard's text.
class Clipboard {
  public:
    virtual ~Clipboard() = default;

    virtual void setText(const QString& text) = 0;
    [[nodiscard]] virtual QString text() const = 0;

    // nullptr restores the system clipboard. The caller keeps ownership.
    static void setCurrent(Clipboard *clipboard);

  private:
    friend Clipboard& clipboardProvider();
    static inline Clipboard *s_current = nullptr;
};

// The clipboard in use: the system one unless a test set another.
Clipboard& clipboardProvider();

// QGuiApplication's clipboard; without a GUI application it does nothing.
class SystemClipboard final : public Clipboard {
  public:
    void setText(const QString& text) override;
    [[nodiscard]] QString text() const override;
};
