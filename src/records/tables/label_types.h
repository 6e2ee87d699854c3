// Row types of the compiled-in label tables. Labels are CP932 text (the
// build compiles narrow literals to CP932). A null label is the empty text.
#pragma once

#include <cstdint>

// A label list is a plain array of texts closed by one empty text that
// belongs to the table but labels no code.
using LabelList = const char* const*;

// Number of labels before the closing empty text.
constexpr int CountLabels(LabelList list) {
    int n = 0;
    if (list == nullptr) return 0;
    while (list[n] != nullptr && list[n][0] != '\0') ++n;
    return n;
}

struct LabelledCount {
    const char* label;
    int32_t count;

    constexpr LabelledCount(const char* l, int32_t c) : label(l ? l : ""), count(c) {}
};

struct LabelledRange {
    const char* label;
    int32_t valueMinimum;
    int32_t valueMaximum;
    int32_t secondMinimum;
    int32_t secondMaximum;
    int32_t flag1;
    int32_t flag2;
    int32_t flag3;

    constexpr LabelledRange(const char* l, int32_t vmin, int32_t vmax, int32_t smin,
                            int32_t smax, int32_t f1, int32_t f2, int32_t f3)
        : label(l ? l : ""), valueMinimum(vmin), valueMaximum(vmax), secondMinimum(smin),
          secondMaximum(smax), flag1(f1), flag2(f2), flag3(f3) {}
};

// The choices are the rows of a source label list up to its empty row; the
// row keeps them by reference since the source tables never change.
struct LabelledChoice {
    const char* label;
    int32_t minimum;
    int32_t maximum;
    LabelList choices;
    int32_t choiceCount;
    int32_t defaultValue;

    constexpr LabelledChoice(const char* l, int32_t mn, int32_t mx, LabelList source, int32_t def)
        : label(l ? l : ""), minimum(mn), maximum(mx), choices(source),
          choiceCount(CountLabels(source)), defaultValue(def) {}

    const char* Choice(int i) const { return (i >= 0 && i < choiceCount) ? choices[i] : ""; }
};

// One parameter of a shot pattern, guidance kind or effect type. An empty
// label marks a parameter that the kind does not use.
struct ParamDescriptor {
    const char* label;
    int16_t minimum;
    int16_t maximum;
    int16_t defaultValue;

    constexpr ParamDescriptor() : label(""), minimum(0), maximum(0), defaultValue(0) {}
    constexpr ParamDescriptor(const char* l, int16_t mn, int16_t mx, int16_t def)
        : label(l ? l : ""), minimum(mn), maximum(mx), defaultValue(def) {}
};
