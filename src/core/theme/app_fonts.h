#pragma once

// Registers the bundled fonts (Vazirmatn, Poppins, the Material icon fonts).
class AppFonts {
  public:
    // Returns the number of fonts that failed to load.
    static int registerAll();
};
