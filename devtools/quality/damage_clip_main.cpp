// damage_clip: film grain and seeded line noise on a raw planar RGB clip, for the quality
// benchmark (scripts/quality.sh).
#include "clip_damage.h"
#include "command_line/frame_size_option.h"
#include "command_line/option_values.h"
#include "command_line/tool_command_line.h"

#include <cstdio>

using namespace torvane::command_line;

int main(int argc, char **argv) {
    using namespace torvane::quality;
    CLI::App app{"Adds film grain and one damage kind (grain: the grain alone, standard,\n"
                 "faint, two-row, adjacent, two-apart, dropout, impulse; tape's dropouts by\n"
                 "field: tape-single, tape-continued, tape-stuck, tape-burst, tape-mix) to a raw\n"
                 "gbrp clip; the same seed gives the same grain for every kind. Damage\n"
                 "definitions: docs/quality.md.",
                 "damage_clip"};
    UseToolGrammar(app, "usage: damage_clip --size WxH --kind KIND [--seed N] "
                        "[--no-grain] [--input FILE] [--output FILE]");
    FrameSize size;
    DamageKind kind = DamageKind::Grain;
    std::string input = "-", output = "-";
    uint64_t seed = 1;
    AddFrameSizeOption(app, "--size", size, "frame size (required)")->required();
    AddParsedOption<DamageKind>(app, "--kind", kind, ParseDamageKind,
                                "a damage kind (grain, standard, faint, two-row, adjacent, "
                                "two-apart, dropout, impulse, tape-single, tape-continued, "
                                "tape-stuck, tape-burst or tape-mix)",
                                "grain, standard, faint, two-row, adjacent, two-apart, "
                                "dropout, impulse, tape-single, tape-continued, tape-stuck, "
                                "tape-burst or tape-mix (required)")
        ->required()
        ->type_name("KIND");
    app.add_option("--seed", seed, "seed of grain and damage (default 1)")
        ->type_name("N")
        ->transform(WholeNumber(0, UINT64_MAX));
    bool noGrain = false;
    app.add_flag("--no-grain", noGrain, "the damage alone, on the clean clip");
    app.add_option("--input", input, "clean clip (default -: standard input)")->type_name("FILE");
    app.add_option("--output", output, "damaged clip (default -: standard output)")
        ->type_name("FILE");
    int exitStatus = 0;
    if (!ParseOrExit(app, argc, argv, "damage_clip", &exitStatus)) {
        return exitStatus;
    }
    std::string error;
    PlanarClip clip;
    if (!ReadPlanarClip(input, size.width, size.height, clip, error)) {
        std::fprintf(stderr, "damage_clip: %s\n", error.c_str());
        return 1;
    }
    DamageClip(clip, kind, seed, !noGrain);
    if (!WritePlanarClip(output, clip, error)) {
        std::fprintf(stderr, "damage_clip: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
