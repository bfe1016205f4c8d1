#pragma once

class Localization;

// The run-long interface language.
Localization& localizationProvider();
