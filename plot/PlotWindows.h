#pragma once
// The two plots and the dialogs of their menus, made and wired together: the
// part of the program that needs no schematic and no output window. The model
// is the caller's to reset first.
class TFAgArg;
class TFAgdB;
class TFL_module;
class TFL_phase;
class TFSelFreq;
class TFmode;

namespace Plot {

class Windows {
public:
    Windows();
    ~Windows();
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;

    TFAgdB* const gainScale;
    TFAgArg* const phaseScale;
    TFmode* const phaseUnit;
    TFSelFreq* const rangeDialog;
    TFL_module* const magnitude;
    TFL_phase* const phase;
};

} // namespace Plot
