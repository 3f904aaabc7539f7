// Generated table; edit the rows, not the layout.
#include "reelmint/project/effect_presets.h"

namespace rmt::project {

std::vector<EffectPreset> BuildEffectPresetCatalog() {
  std::vector<EffectPreset> presets;
  presets.reserve(50);
  presets.push_back({"dv_field_memory", 2, L"DV Field Memory",
                     L"Interlaced fields, chroma smear, and a light ghost, without tube curvature.",
                     EffectType{124},
                     {{L"Signal", 100}, {L"Snow", 0}, {L"Chroma Bleed", 32}, {L"Dot Crawl", 12}, {L"Scanlines", 22}, {L"Interlace", 50}, {L"Ghosting", 28}, {L"Color Drift", 8}, {L"Geometry", 0}, {L"Bloom", 0}, {L"Vignette", 0}},
                     L"Mix", nullptr});
  presets.push_back({"projection_dust", 2, L"Projection Dust",
                     L"Gate dust and hairline scratches, leaving titles legible.",
                     EffectType{35},
                     {{L"Opacity", 42}, {L"Specks", 38}, {L"Scratches", 22}, {L"Thickness", 18}, {L"Flicker", 14}},
                     L"Opacity", nullptr});
  presets.push_back({"silver_emulsion", 2, L"Silver Emulsion",
                     L"Visible luminance grain with protected blacks and highlights.",
                     EffectType{31},
                     {{L"Opacity", 52}, {L"Amount", 38}, {L"Size", 22}, {L"Chroma", 0}, {L"Shadows", 25}, {L"Highlights", 15}},
                     L"Opacity", nullptr});
  presets.push_back({"projector_patina", 2, L"Projector Patina",
                     L"A worn projection print with dust, grain, and exposure flutter.",
                     EffectType{14},
                     {{L"Amount", 68}, {L"Grain", 52}, {L"Flicker", 26}, {L"Specks", 32}, {L"Speed", 28}},
                     L"Amount", nullptr});
  presets.push_back({"warm_emulsion_edge", 2, L"Warm Emulsion Edge",
                     L"A warm exposure bloom drifting through the film edge.",
                     EffectType{15},
                     {{L"Amount", 52}, {L"Scale", 68}, {L"Drift", 18}, {L"Heat", 48}, {L"Speed", 8}},
                     L"Amount", nullptr});
  presets.push_back({"vhs_archive", 2, L"VHS Archive",
                     L"Tape color, tracking drift, softness, and noise.",
                     EffectType{13},
                     {{L"Amount", 68}, {L"Tracking", 38}, {L"Softness", 48}, {L"Noise", 26}, {L"Speed", 40}},
                     L"Amount", nullptr});
  presets.push_back({"late_night_dub", 2, L"Late Night Dub",
                     L"A second-generation tape copy with soft edges and tracking wear.",
                     EffectType{13},
                     {{L"Amount", 78}, {L"Tracking", 48}, {L"Softness", 55}, {L"Noise", 28}, {L"Speed", 32}},
                     L"Amount", nullptr});
  presets.push_back({"studio_phosphor", 2, L"Studio Phosphor",
                     L"A studio monitor with scanlines, chroma smear, and highlight bloom.",
                     EffectType{124},
                     {{L"Signal", 98}, {L"Snow", 4}, {L"Chroma Bleed", 28}, {L"Dot Crawl", 12}, {L"Scanlines", 42}, {L"Ghosting", 18}, {L"Color Drift", 8}, {L"Geometry", 16}, {L"Bloom", 32}, {L"Vignette", 22}},
                     L"Mix", nullptr});
  presets.push_back({"quiet_static", 2, L"Quiet Static",
                     L"Broadcast snow, scanlines, and a ghost, without a rolling picture.",
                     EffectType{124},
                     {{L"Signal", 88}, {L"Snow", 24}, {L"Chroma Bleed", 18}, {L"Dot Crawl", 8}, {L"Scanlines", 24}, {L"Ghosting", 22}, {L"Color Drift", 6}, {L"Geometry", 0}, {L"Bloom", 10}, {L"Vignette", 14}},
                     L"Mix", nullptr});
  presets.push_back({"weak_signal", 1, L"Weak Signal",
                     L"A tuner losing the station: snow, fading color, and a lifted black.",
                     EffectType{173},
                     {{L"Signal", 25}, {L"Black Level", 10}},
                     L"Mix", nullptr});
  presets.push_back({"vertical_roll", 1, L"Vertical Roll",
                     L"The vertical hold has let go. The picture rolls, and the blanking bar comes with it.",
                     EffectType{173},
                     {{L"Vertical Hold", 70}, {L"Black Level", 35}, {L"Caption Data", 1}},
                     L"Mix", nullptr});
  presets.push_back({"horizontal_tear", 1, L"Horizontal Tear",
                     L"The horizontal hold has let go. Lines walk apart and the color spins.",
                     EffectType{173},
                     {{L"Horizontal Hold", 75}},
                     L"Mix", nullptr});
  presets.push_back({"tracking_bar", 1, L"Tracking Bar",
                     L"A noise bar climbing out of the vertical interval.",
                     EffectType{173},
                     {{L"Tracking", 55}},
                     L"Mix", nullptr});
  presets.push_back({"picture_search", 1, L"Picture Search",
                     L"The deck is searching. Several noise bars, and the picture jumps between them.",
                     EffectType{173},
                     {{L"Search", 5}},
                     L"Mix", nullptr});
  presets.push_back({"head_flagging", 1, L"Head Flagging",
                     L"The head switch bends the top of the picture while a slow lock chases it.",
                     EffectType{173},
                     {{L"Head Switch", 6}, {L"Lock Speed", 15}},
                     L"Mix", nullptr});
  presets.push_back({"tape_dropouts", 1, L"Tape Dropouts",
                     L"Short white ticks where the tape lost the line, repaired from the line above.",
                     EffectType{173},
                     {{L"Dropouts", 70}, {L"Dropout Fix", 1}},
                     L"Mix", nullptr});
  presets.push_back({"mains_hum", 1, L"Mains Hum",
                     L"A pair of bars drifting through the picture, with the lines bending as they pass.",
                     EffectType{173},
                     {{L"Hum", 60}},
                     L"Mix", nullptr});
  presets.push_back({"night_broadcast", 1, L"Night Broadcast",
                     L"A bowed tube with dense scanlines, a cool phosphor glow, and a dark corner.",
                     EffectType{175},
                     {{L"Curve", 55}, {L"Scanlines", 70}, {L"Glow", 45}, {L"Mask", 25}, {L"Flicker", 8}, {L"Fringe", 18}, {L"Tint", 40}, {L"Vignette", 35}},
                     L"Curve", nullptr});
  presets.push_back({"arcade_glass", 1, L"Arcade Glass",
                     L"A tighter glass with a strong shadow mask and a brighter phosphor.",
                     EffectType{175},
                     {{L"Curve", 35}, {L"Scanlines", 80}, {L"Glow", 55}, {L"Mask", 75}, {L"Flicker", 4}, {L"Fringe", 12}, {L"Tint", 15}, {L"Vignette", 20}},
                     L"Mask", nullptr});
  presets.push_back({"living_room", 1, L"Living Room",
                     L"A gentle curve, light scanlines, a soft glow, and a little flicker.",
                     EffectType{175},
                     {{L"Curve", 40}, {L"Scanlines", 45}, {L"Glow", 30}, {L"Mask", 15}, {L"Flicker", 18}, {L"Fringe", 8}, {L"Tint", 25}, {L"Vignette", 40}},
                     L"Curve", nullptr});
  presets.push_back({"flat_monitor", 1, L"Flat Monitor",
                     L"Scanlines and a shadow mask on a nearly flat screen.",
                     EffectType{175},
                     {{L"Curve", 4}, {L"Scanlines", 75}, {L"Glow", 20}, {L"Mask", 60}, {L"Fringe", 6}, {L"Tint", 10}, {L"Vignette", 8}},
                     L"Scanlines", nullptr});
  presets.push_back({"round_glass", 1, L"Round Glass",
                     L"Round highlight discs with a bright rim and a little cat-eye at the corners.",
                     EffectType{176},
                     {{L"Size", 46}, {L"Threshold", 36}, {L"Edge", 35}, {L"Cat Eye", 15}},
                     L"Size", nullptr});
  presets.push_back({"corner_arcs", 1, L"Corner Arcs",
                     L"Highlights stay round in the middle and curl into arcs toward the corners.",
                     EffectType{176},
                     {{L"Size", 64}, {L"Swirl", 88}, {L"Threshold", 36}, {L"Edge", 40}, {L"Cat Eye", 45}, {L"Fringe", 20}, {L"Direction", 75}, {L"Rings", 10}},
                     L"Size", nullptr});
  presets.push_back({"hex_blades", 1, L"Hex Blades",
                     L"Six-sided discs, a hard rim, and onion rings, with a mild corner curl.",
                     EffectType{176},
                     {{L"Size", 50}, {L"Swirl", 40}, {L"Threshold", 36}, {L"Shape", 3}, {L"Rotation", 18}, {L"Edge", 60}, {L"Rings", 50}, {L"Cat Eye", 20}},
                     L"Size", nullptr});
  presets.push_back({"wide_open", 1, L"Wide Open",
                     L"Large eight-sided arcs, strong cat-eye, and color fringe at the rim.",
                     EffectType{176},
                     {{L"Size", 78}, {L"Swirl", 95}, {L"Threshold", 36}, {L"Shape", 5}, {L"Edge", 25}, {L"Cat Eye", 70}, {L"Fringe", 30}, {L"Rings", 22}, {L"Direction", -65}},
                     L"Size", nullptr});
  presets.push_back({"archive_print", 2, L"Archive Print",
                     L"Print grain, dust, a warm fade, and exposure variation.",
                     EffectType{14},
                     {{L"Amount", 58}, {L"Grain", 42}, {L"Flicker", 20}, {L"Specks", 24}, {L"Speed", 35}},
                     L"Amount", nullptr});
  presets.push_back({"silver_newsprint", 1, L"Silver Newsprint",
                     L"Near-monochrome silver contrast for stark archival credits.",
                     EffectType{108},
                     {{L"Amount", 82}, {L"Saturation", 4}, {L"Contrast", 60}},
                     L"Amount", nullptr});
  presets.push_back({"amber_gate_light", 2, L"Amber Gate Light",
                     L"A slow amber exposure leak along the edge of the frame.",
                     EffectType{36},
                     {{L"Opacity", 36}, {L"Shape", 1}, {L"Angle", 12}, {L"Width", 34}, {L"Softness", 82}, {L"Bloom", 40}, {L"Drift Speed", 0}, {L"Motion Amount", 16}, {L"Motion Period", 24}, {L"Light Breathing", 20}},
                     L"Opacity", &WarmLeakGradient});
  presets.push_back({"soft_highlights", 1, L"Soft Highlights",
                     L"A restrained bloom around bright details.",
                     EffectType{93},
                     {{L"Amount", 35}, {L"Radius", 14}, {L"Threshold", 65}, {L"Knee", 30}},
                     L"Amount", nullptr});
  presets.push_back({"graphic_color", 1, L"Graphic Color",
                     L"Five color levels with a small amount of dither.",
                     EffectType{94},
                     {{L"Levels", 5}, {L"Dither", 15}},
                     L"Amount", nullptr});
  presets.push_back({"subtle_color_fringe", 1, L"Subtle Color Fringe",
                     L"A small radial color separation at the edges.",
                     EffectType{96},
                     {{L"Spread", 3}, {L"Falloff", 80}},
                     L"Amount", nullptr});
  presets.push_back({"action_zoom", 1, L"Action Zoom",
                     L"A short zoom streak around the center of the picture.",
                     EffectType{100},
                     {{L"Amount", 65}, {L"Distance", 12}},
                     L"Amount", nullptr});
  presets.push_back({"prism_streak", 1, L"Prism Streak",
                     L"A long zoom streak with the color channels pulled apart, and a little grain.",
                     EffectType{174},
                     {{L"Amount", 70}, {L"Fringe", 80}, {L"Power", 65}, {L"Vibrance", 35}, {L"Grain", 8}},
                     L"Amount", nullptr});
  presets.push_back({"tunnel_rush", 1, L"Tunnel Rush",
                     L"A hard zoom toward the center, with the tail packed close to the pixel.",
                     EffectType{174},
                     {{L"Amount", 90}, {L"Fringe", 55}, {L"Power", 80}, {L"Vibrance", 20}},
                     L"Amount", nullptr});
  presets.push_back({"time_stutter", 1, L"Time Stutter",
                     L"A short smear, strong color fringes, and grain. The picture stays readable.",
                     EffectType{174},
                     {{L"Amount", 28}, {L"Fringe", 90}, {L"Grain", 55}, {L"Softness", 15}, {L"Vibrance", 10}, {L"Power", 40}},
                     L"Amount", nullptr});
  presets.push_back({"soft_glow", 1, L"Soft Glow",
                     L"A soft streak with a little fringe and grain, closer to a glow than a smear.",
                     EffectType{174},
                     {{L"Amount", 40}, {L"Fringe", 25}, {L"Softness", 60}, {L"Grain", 12}, {L"Power", 30}},
                     L"Amount", nullptr});
  presets.push_back({"silver_contrast", 1, L"Silver Contrast",
                     L"Reduced saturation with a strong silver-retention contrast.",
                     EffectType{108},
                     {{L"Amount", 70}, {L"Saturation", 30}, {L"Contrast", 75}},
                     L"Amount", nullptr});
  presets.push_back({"cinematic_frame", 1, L"Cinematic Frame",
                     L"Centered bars for a 2.39:1 picture.",
                     EffectType{120},
                     {{L"Aspect", 2.39}, {L"Offset", 0}},
                     L"Amount", nullptr});
  presets.push_back({"fine_grain", 2, L"Fine Grain",
                     L"Fine, mostly luminance grain. Blacks and highlights stay cleaner than the midtones.",
                     EffectType{31},
                     {{L"Opacity", 48}, {L"Amount", 36}, {L"Size", 28}, {L"Chroma", 6}, {L"Shadows", 45}, {L"Highlights", 25}},
                     L"Opacity", nullptr});
  presets.push_back({"soft_dust", 2, L"Soft Dust",
                     L"Slow specks and no scratches, at a strength that reads as age.",
                     EffectType{35},
                     {{L"Opacity", 45}, {L"Specks", 40}, {L"Scratches", 0}, {L"Thickness", 25}, {L"Flicker", 15}},
                     L"Opacity", nullptr});
  presets.push_back({"warm_light_leak", 1, L"Warm Light Leak",
                     L"Warm light entering from the top-right edge, gentle enough to leave a face or a product readable.",
                     EffectType{36},
                     {{L"Opacity", 22}, {L"Shape", 1}, {L"Angle", 20}, {L"Width", 45}, {L"Softness", 80}, {L"Bloom", 60}, {L"Drift Speed", 8}},
                     L"Opacity", &WarmLeakGradient});
  presets.push_back({"cool_light_leak", 1, L"Cool Light Leak",
                     L"Cool light entering from the left edge, as gentle as the warm one.",
                     EffectType{36},
                     {{L"Opacity", 20}, {L"Shape", 1}, {L"Angle", 200}, {L"Width", 45}, {L"Softness", 80}, {L"Bloom", 60}, {L"Drift Speed", 8}, {L"Seed", 3}},
                     L"Opacity", &CoolLeakGradient});
  presets.push_back({"light_rays", 1, L"Light Rays",
                     L"Warm rays fanning across the frame from a corner, still until asked to drift.",
                     EffectType{36},
                     {{L"Opacity", 24}, {L"Shape", 3}, {L"Angle", 20}, {L"Origin X", 88}, {L"Origin Y", 8}, {L"Spread", 55}, {L"Length", 70}, {L"Ray Density", 35}, {L"Softness", 65}, {L"Bloom", 45}, {L"Drift Speed", 0}},
                     L"Opacity", &RaysGradient});
  presets.push_back({"heart_bokeh", 1, L"Heart Bokeh",
                     L"Sparse, softly colored heart-shaped lights drifting slowly.",
                     EffectType{34},
                     {{L"Opacity", 35}, {L"Shape", 2}, {L"Density", 18}, {L"Size", 45}, {L"Size Variation", 40}, {L"Softness", 60}, {L"Drift Speed", 12}},
                     L"Opacity", &HeartGradient});
  presets.push_back({"polygon_bokeh", 1, L"Polygon Bokeh",
                     L"Neutral six-sided lights, the shape an iris draws.",
                     EffectType{34},
                     {{L"Opacity", 40}, {L"Shape", 1}, {L"Sides", 6}, {L"Density", 28}, {L"Size", 40}, {L"Softness", 55}},
                     L"Opacity", nullptr});
  presets.push_back({"print_dots", 1, L"Print Dots",
                     L"A moderate halftone in neutral ink at a restrained strength; fine detail stays readable.",
                     EffectType{33},
                     {{L"Opacity", 35}, {L"Cell Size", 6}, {L"Angle", 45}, {L"Sharpness", 55}},
                     L"Opacity", &InkGradient});
  presets.push_back({"two_tone", 1, L"Two-Tone",
                     L"Maps the picture's brightness between two editable colors, deep blue to cream. It reads luminance; it does not recolor subjects.",
                     EffectType{37},
                     {{L"Opacity", 70}, {L"Blend Mode", 0}, {L"Ramp Source", 1}},
                     L"Opacity", &TwoToneGradient});
  presets.push_back({"creased_paper", 1, L"Creased Paper",
                     L"Rough paper with sparse broad folds, at a strength that reads as a surface rather than noise.",
                     EffectType{84},
                     {{L"Opacity", 28}, {L"Style", 2}, {L"Relief", 40}, {L"Crease Amount", 55}},
                     L"Opacity", nullptr});
  presets.push_back({"window_light", 1, L"Window Light",
                     L"Soft window panes cast from the upper right, the center left usable.",
                     EffectType{85},
                     {{L"Opacity", 28}, {L"Pattern", 0}, {L"Softness", 55}, {L"Scale", 140}, {L"Angle", 20}},
                     L"Opacity", nullptr});
  presets.push_back({"leaf_shadow", 1, L"Leaf Shadow",
                     L"Foliage shadows with a slow sway, as through a window on a bright day.",
                     EffectType{85},
                     {{L"Opacity", 30}, {L"Pattern", 2}, {L"Softness", 50}, {L"Scale", 120}, {L"Sway", 20}},
                     L"Opacity", nullptr});
  return presets;
}

}  // namespace rmt::project
