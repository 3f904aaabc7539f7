#pragma once
// Expected dump of every effect and transition type, one line per record.

namespace rmt::project::testing {

inline constexpr const char kEffectCatalogGolden[] = R"golden(E -1|transform|Effect|Geometry||0
E 0|transform|Transform|Geometry||5
  Position X|0|0|-10000|10000|1|0|0|00000||
  Position Y|0|0|-10000|10000|1|0|0|00000||
  Scale|0|100|0|1000|0.4|0|0|10000||
  Rotation|0|0|-3600|3600|0.4|0|0|01000||
  Opacity|0|100|0|100|0.4|0|0|10000||
E 1|gaussianBlur|Gaussian Blur|Detail||3
  Mix|0|100|0|100|0.4|0|0|10000||
  Radius|0|0|0|500|0.3|0|0|00000|px|
  Extend Edges|0|1|0|1|0.01|0|0|00100||
E 2|brightnessContrast|Brightness Contrast|Color||3
  Mix|0|100|0|100|0.4|0|0|10000||
  Brightness|0|0|-100|100|0.3|0|0|00000||
  Contrast|0|0|-100|100|0.3|0|0|00000||
E 3|colorBalance|Color Adjust|Color||6
  Mix|0|100|0|100|0.4|0|0|10000||
  Exposure|0|0|-5|5|0.01|0|0|00000||
  Contrast|0|0|-100|100|0.3|0|0|00000||
  Saturation|0|100|0|300|0.4|0|0|10000||
  Temperature|0|0|-100|100|0.3|0|0|00000||
  Tint|0|0|-100|100|0.3|0|0|00000||
E 4|lumaKey|Luma Key|Keying||5
  Mix|0|100|0|100|0.4|0|0|10000||
  View|1|0|0|1|1|0|0|00000||Result,Matte
  Threshold|0|50|0|100|0.3|0|0|10000||
  Softness|0|10|0|100|0.3|0|0|10000||
  Choke|0|0|-100|100|0.3|0|0|10000||
E 5|chromaKey|Chroma Key|Keying||7
  Mix|0|100|0|100|0.4|0|0|10000||
  View|1|0|0|1|1|0|0|00000||Result,Matte
  Hue|0|120|0|360|0.5|0|0|01001||
  Tolerance|0|25|0|100|0.3|0|0|10000||
  Softness|0|5|0|100|0.3|0|0|10000||
  Choke|0|0|-100|100|0.3|0|0|10000||
  Despill|0|0|0|100|0.3|0|0|10000||
E 6|dropShadow|Drop Shadow|Detail|Shadows transparent edges on titles, graphics, and keyed footage. It has no visible result on an opaque picture; use Border for that.|4
  Distance|0|10|0|500|0.3|0|0|00000|px|
  Direction|0|135|0|360|0.5|0|0|01000||
  Softness|0|8|0|200|0.3|0|0|00000|px|
  Opacity|0|50|0|100|0.4|0|0|10000||
E 7|sharpen|Sharpen|Detail||2
  Mix|0|100|0|100|0.4|0|0|10000||
  Amount|0|0|0|400|0.4|0|0|10000||
E 8|stabilize|Stabilize|Detail||3
  Smoothness|0|50|0|100|0.4|0|0|10000||
  Zoom|0|115|100|200|0.3|0|0|10000||
  Strength|0|100|0|100|0.4|0|0|10000||
E 9|slowShutter|Slow Shutter|Time||4
  Shutter|1|2|0|5|1|0|0|00000||1/30,1/15,1/8,1/4,1/2,1 s
  Hold|1|1|0|1|1|0|0|00000||Roll,Hold
  Glow|0|20|0|100|0.4|0|0|10000||
  Mix|0|100|0|100|0.4|0|0|10000||
E 10|stepRate|Step Rate|Time||1
  Rate|0|8|1|60|0.1|0|0|00000|fps|
E 11|frameHold|Frame Hold|Time||2
  Mode|1|0|0|1|1|0|0|00000||Hold Start,Hold End
  Holds|0|0|0|1|1|0|0|00000||
E 12|timecode|Timecode|Time||0
E 13|vhs|VHS|Analog||0
E 14|oldFilm|Old Film|Analog||0
E 15|filmBurn|Film Burn|Analog||0
E 16|nightScope|Night Scope|Analog||0
E 17|toyCamera|Toy Camera|Analog||0
E 18|look|Look|Color||0
E 19|celShade|Cel Shade|Stylize||0
E 20|inkBleed|Ink Bleed|Stylize||0
E 21|paintDrip|Paint Drip|Stylize||0
E 22|crtScanlines|CRT Scanlines|Stylize||0
E 23|pixelGrid|Pixel Grid|Stylize||0
E 24|signalTear|Signal Tear|Stylize||0
E 25|neonEdge|Neon Edge|Stylize||0
E 26|plasmaBloom|Plasma Bloom|Stylize||0
E 27|prismSpin|Prism Spin|Stylize||0
E 28|thermalScan|Thermal Scan|Stylize||0
E 29|heatShimmer|Heat Shimmer|Stylize||0
E 30|xRayPulse|X-Ray Pulse|Stylize||0
E 31|filmGrain|Film Grain|Overlay||0
E 32|dither|Dither|Overlay||0
E 33|halftone|Halftone|Overlay||0
E 34|bokeh|Bokeh|Overlay||0
E 35|dustAndScratches|Dust and Scratches|Overlay||0
E 36|lightLeak|Light Leak|Overlay||0
E 37|gradientWash|Gradient Wash|Overlay||0
E 38|softNoise|Soft Noise|Overlay||0
E 39|particleSystem|Particle System|Generate||0
E 40|musicVisualization|Music Visualization|Generate||47
  Style|1|0|0|70|1|0|1|00000||Bars,Curve,Scroll,Ring,Orb,Terrain,Dots,Burst,Drift,Warp,Liquid,Aurora,Caustics,Nebula,Smoke,Ripples,Grid Horizon,Starfield,Tunnel,Light Bars,Rotozoom,Twister,Truchet,Halftone Wave,Metaballs,Escape,Kaleidoscope,Voronoi,Flow,Volume,Corridor,Refract,Edge,Paper Cut,Woodcut,Watercolor,Stained Glass,Woven,Circuit,Dunes,Op Art,Pixel Skyline,Lacquer,Vortex,Interference,Plasma,Prism Waves,Silk,Electric Filaments,Wavefold,Spiral Echo,Spectral Matrix,Chrome,Pastel Terraces,Cloud Cushions,Candy Melt,Comic Swell,Midnight Facets,Nocturne Rings,Velvet Hearts,Porcelain Hearts,Midnight Hearts,Rosewater,Scarlet Paper,Love Letters,Ink Hearts,Blush Stickers,Chromatic Orchard,Watching Garden,Melted Checkers,Lunar Ink
  Intensity|0|100|0|200|0.5|0|0|10000||
  Amplitude|0|100|0|200|0.5|0|0|10000||
  Speed|0|100|0|300|0.5|0|0|10000||
  Reaction|0|100|0|200|0.5|0|0|10000||
  Beat Falloff|0|142.85714285714286|20|2000|1|0|0|00000|ms|
  Beat Cooldown|0|0|0|2000|1|0|0|00000|ms|
  Frequency Blend|0|0|0|100|0.5|0|0|10000||
  Onset Amount|0|0|0|100|0.5|0|0|10000||
  Sensitivity|0|100|0|400|0.5|0|0|10000||
  Attack|0|20|0|500|0.5|0|0|00000|ms|
  Release|0|250|0|2000|1|0|0|00000|ms|
  Time Smoothing|0|0|0|1000|1|4294967296|0|00000|ms|
  Smoothing|0|25|0|100|0.4|9799826196383400171|0|10000||
  Bands|0|48|4|128|0.3|9799826196383400171|0|00000||
  Low Frequency|0|40|20|2000|0.5|9799826196383400171|0|00010|Hz|
  High Frequency|0|16000|200|20000|4|9799826196383400171|0|00010|Hz|
  Mirror|1|0|0|3|1|3|0|00000||None,Horizontal,Vertical,Both
  Channels|1|0|0|1|1|4294967307|0|00000||Mono,Left and Right
  Fill|0|70|10|100|0.4|4294967369|0|10000||
  Round Caps|0|1|0|1|0.01|1|0|00100||
  Peak Hold|0|0|0|1|0.01|9|0|00100||
  Peak Fall|0|800|100|3000|2|9|0|00000|ms|
  Inner Radius|0|35|0|90|0.4|8|0|10000||
  Window|0|4|0.5|30|0.02|4|0|00000|s|
  Playhead|0|50|0|100|0.4|4|0|10000||
  Depth|0|32|4|128|0.3|96|0|00000||
  Perspective|0|60|0|100|0.4|32|0|10000||
  Size|0|40|10|100|0.4|144|0|10000||
  Rings|0|1|0|1|0.01|16|0|00100||
  Shape|1|0|0|1|1|4294967296|0|00000||Wave,Bars
  Edge|1|0|0|3|1|4294967296|0|00000||Bottom,Top,Left,Right
  Align|1|0|0|2|1|4294967296|0|00000||Start,Center,End
  Length|0|55|10|100|0.4|4294967296|0|10000||
  Fade|0|40|0|100|0.4|4294967296|0|10000||
  Height|0|10|2|60|0.3|4294967296|0|10000||
  Blur|0|60|0|100|0.4|4294967296|0|10000||
  Baseline|0|8|0|50|0.3|4294967296|0|10000||
  Ambient|0|25|0|100|0.4|4294967296|0|10000||
  Sway|0|15|0|100|0.4|4294967296|0|10000||
  Symmetric|0|0|0|1|0.01|4294967296|0|00100||
  Color|2|0|0|1|0.01|0|0|00000||
  Color Along|1|0|0|2|1|8589934591|0|00000||Height,Frequency,Time
  Glow|0|30|0|100|0.4|8589934591|0|10000||
  Beat Response|1|1|0|3|1|0|0|00000||None,Pulse,Flash,Punch
  Beat Amount|0|40|0|100|0.4|0|0|10000||
  Offset|0|0|-2000|2000|1|0|0|00000|ms|
E 41|border|Border|Detail|Frames an opaque placed picture and can cast a rectangular shadow. For a shadow that follows transparent edges, use Drop Shadow.|0
E 42|gain|Gain|Levels||1
  Gain|0|0|-60|12|0.15|0|0|00000|dB|
E 43|highPass|High Pass|Filters||2
  Cutoff|0|80|20|20000|0.004|0|0|00010|Hz|
  Resonance|0|0.7|0.1|10|0.01|0|0|00000||
E 44|lowPass|Low Pass|Filters||2
  Cutoff|0|12000|20|20000|0.004|0|0|00010|Hz|
  Resonance|0|0.7|0.1|10|0.01|0|0|00000||
E 45|compressor|Compressor|Dynamics||5
  Threshold|0|-18|-60|0|0.2|0|0|00000|dB|
  Ratio|0|4|1|20|0.05|0|0|00000|:1|
  Attack|0|10|0.1|500|0.5|0|0|00000|ms|
  Release|0|100|5|2000|2|0|0|00000|ms|
  Makeup|0|0|0|24|0.1|0|0|00000|dB|
E 46|backdrop_drift|Drift|Backdrop||0
E 47|backdrop_warp|Warp|Backdrop||0
E 48|backdrop_liquid|Liquid|Backdrop||0
E 49|backdrop_aurora|Aurora|Backdrop||0
E 50|backdrop_caustics|Caustics|Backdrop||0
E 51|backdrop_nebula|Nebula|Backdrop||0
E 52|backdrop_smoke|Smoke|Backdrop||0
E 53|backdrop_ripples|Ripples|Backdrop||0
E 54|backdrop_grid_horizon|Grid Horizon|Backdrop||0
E 55|backdrop_starfield|Starfield|Backdrop||0
E 56|backdrop_tunnel|Tunnel|Backdrop||0
E 57|backdrop_bars|Bars|Backdrop||0
E 58|backdrop_rotozoom|Rotozoom|Backdrop||0
E 59|backdrop_twister|Twister|Backdrop||0
E 60|backdrop_truchet|Truchet|Backdrop||0
E 61|backdrop_halftone_wave|Halftone Wave|Backdrop||0
E 62|backdrop_metaballs|Metaballs|Backdrop||0
E 63|backdrop_escape|Escape|Backdrop||0
E 64|backdrop_kaleidoscope|Kaleidoscope|Backdrop||0
E 65|backdrop_voronoi|Voronoi|Backdrop||0
E 66|backdrop_flow|Flow|Backdrop||0
E 67|backdrop_volume|Volume|Backdrop||0
E 68|backdrop_corridor|Corridor|Backdrop||0
E 69|backdrop_refract|Refract|Backdrop||0
E 70|cutout|Cutout|Keying||0
E 71|denoise|Denoise|Restoration||17
  Model|1|0|0|1|1|1|0|00000||Full Band,Light
  Strength|0|100|0|200|0.4|0|0|10000||
  Material|1|0|0|1|1|1|0|00000||Voice,Music
  Mode|1|0|0|2|1|0|1|00000||Reduce Noise,Isolate Voice,Enhance Voice
  Reduction Limit|0|0|0|48|0.15|0|0|00000|dB|
  Sensitivity|0|0|-12|12|0.1|0|0|00000|dB|
  Smoothing|0|0|0|100|0.4|0|0|10000||
  Rumble Cut|0|0|0|400|1|0|0|00000|Hz|
  Output Mix|0|100|0|100|0.4|0|0|10000||
  Music Rejection|0|60|0|100|0.4|2|0|10000||
  Pause Ducking|0|50|0|100|0.4|2|0|10000||
  Center Focus|0|50|0|100|0.4|2|0|10000||
  Clarity|0|3|0|12|0.05|4|0|00000|dB|
  Warmth|0|1.5|-12|12|0.05|4|0|00000|dB|
  Air|0|2|-12|12|0.05|4|0|00000|dB|
  De-Ess|0|40|0|100|0.4|4|0|10000||
  Leveling|0|50|0|100|0.4|4|0|10000||
E 72|backdrop_field_recorder|Field Recorder|Backdrop||0
E 73|backdrop_long_range_scope|Long-Range Scope|Backdrop||0
E 74|backdrop_watchtower|Watchtower|Backdrop||0
E 75|backdrop_neon_circuit|Neon Circuit|Backdrop||0
E 76|backdrop_ink_notes|Ink Notes|Backdrop||0
E 77|backdrop_gilded_garden|Gilded Garden|Backdrop||0
E 78|follow|Follow|Detail|Pans and zooms so a marked target stays framed. Mark the target in the Output Viewer, then analyze the source once; the framing knobs are instant after that. Zoom must be above 100 percent for there to be any room to pan.|0
E 79|lensAnamorphic|Anamorphic|Lens||0
E 80|lensSwirl|Swirl Lens|Lens||0
E 81|lensMist|Mist Filter|Lens||0
E 82|lensOldGlass|Old Glass|Lens||0
E 83|lensTiltShift|Tilt Shift|Lens||0
E 84|paperTexture|Paper Texture|Overlay||0
E 85|shadowPattern|Shadow Pattern|Overlay||0
E 86|backdrop_lightwell|Lightwell|Backdrop||0
E 87|backdrop_bulletin_layers|Bulletin Layers|Backdrop||0
E 88|backdrop_elastic_blocks|Elastic Blocks|Backdrop||0
E 89|backdrop_paper_hills|Paper Hills|Backdrop||0
E 90|backdrop_offset_print|Offset Print|Backdrop||0
E 91|backdrop_signal_ledger|Signal Ledger|Backdrop||0
E 92|backdrop_morning_linen|Morning Linen|Backdrop||0
E 93|bloom|Bloom|Post FX|Highlights spread light into a soft halo.|6
  Amount|0|100|0|100|0.4|0|0|10000||
  Radius|0|24|1|48|0.4|0|0|00000||
  Threshold|0|65|0|100|0.4|0|0|00000||
  Knee|0|35|0|100|0.4|0|0|00000||
  Warmth|0|0|-100|100|0.4|0|0|00000||
  Mix|0|100|0|100|0.4|0|0|10000||
E 94|posterize|Posterize|Post FX|Reduces the picture to a chosen number of color levels.|4
  Amount|0|100|0|100|0.4|0|0|10000||
  Levels|0|6|2|64|1|0|0|00000||
  Dither|0|0|0|100|0.4|0|0|00000||
  Mix|0|100|0|100|0.4|0|0|10000||
E 95|vignette|Vignette|Post FX|Darkens the edges around an adjustable center.|6
  Amount|0|100|0|100|0.4|0|0|10000||
  Radius|0|70|0|100|0.4|0|0|00000||
  Softness|0|50|1|100|0.4|0|0|00000||
  Center X|0|50|0|100|0.4|0|0|00000||
  Center Y|0|50|0|100|0.4|0|0|00000||
  Mix|0|100|0|100|0.4|0|0|10000||
E 96|chromaticAberration|Chromatic Aberration|Post FX|Separates red and blue radially toward the frame edges.|6
  Amount|0|100|0|100|0.4|0|0|10000||
  Spread|0|5|0|30|0.4|0|0|00000||
  Falloff|0|60|0|100|0.4|0|0|00000||
  Center X|0|50|0|100|0.4|0|0|00000||
  Center Y|0|50|0|100|0.4|0|0|00000||
  Mix|0|100|0|100|0.4|0|0|10000||
E 97|lensDistortion|Lens Distortion|Post FX|Bends the picture with barrel or pincushion distortion.|6
  Amount|0|100|0|100|0.4|0|0|10000||
  Distortion|0|25|-100|100|0.4|0|0|00000||
  Zoom|0|110|50|200|0.4|0|0|00000||
  Center X|0|50|0|100|0.4|0|0|00000||
  Center Y|0|50|0|100|0.4|0|0|00000||
  Mix|0|100|0|100|0.4|0|0|10000||
E 98|directionalBlur|Directional Blur|Post FX|Smears the picture along a chosen direction.|4
  Amount|0|100|0|100|0.4|0|0|10000||
  Distance|0|20|0|100|0.4|0|0|00000||
  Angle|0|0|-180|180|0.4|0|0|01000||
  Mix|0|100|0|100|0.4|0|0|10000||
E 99|radialBlur|Radial Blur|Post FX|Blurs along arcs around an adjustable center.|5
  Amount|0|100|0|100|0.4|0|0|10000||
  Angle|0|8|0|45|0.4|0|0|01000||
  Center X|0|50|0|100|0.4|0|0|00000||
  Center Y|0|50|0|100|0.4|0|0|00000||
  Mix|0|100|0|100|0.4|0|0|10000||
E 100|zoomBlur|Zoom Blur|Post FX|Streaks the picture toward an adjustable vanishing point.|5
  Amount|0|100|0|100|0.4|0|0|10000||
  Distance|0|15|0|50|0.4|0|0|00000||
  Center X|0|50|0|100|0.4|0|0|00000||
  Center Y|0|50|0|100|0.4|0|0|00000||
  Mix|0|100|0|100|0.4|0|0|10000||
E 101|pixelate|Pixelate|Post FX|Samples a square pixel grid while preserving picture aspect.|3
  Amount|0|100|0|100|0.4|0|0|10000||
  Size|0|12|1|128|0.4|0|0|00000||
  Mix|0|100|0|100|0.4|0|0|10000||
E 102|edgeDetect|Edge Detect|Post FX|Extracts image edges with a luminance Sobel filter.|5
  Amount|0|100|0|100|0.4|0|0|10000||
  Width|0|1|1|6|0.1|0|0|00000||
  Sensitivity|0|50|1|100|0.4|0|0|00000||
  Background|0|0|0|100|0.4|0|0|00000||
  Mix|0|100|0|100|0.4|0|0|10000||
E 103|emboss|Emboss|Post FX|Shades image differences as a directional relief.|5
  Amount|0|100|0|100|0.4|0|0|10000||
  Width|0|2|1|10|0.1|0|0|00000||
  Angle|0|135|-180|180|0.4|0|0|01000||
  Relief|0|50|0|100|0.4|0|0|00000||
  Mix|0|100|0|100|0.4|0|0|10000||
E 104|toneMap|Tone Map|Post FX|Compresses bright linear-light values with a chosen curve.|5
  Amount|0|100|0|100|0.4|0|0|10000||
  Curve|1|1|0|2|1|0|0|00000||Reinhard,Filmic,Soft Clip
  Exposure|0|0|-6|6|0.1|0|0|00000||
  White Point|0|4|1|16|0.1|5|0|00000||
  Mix|0|100|0|100|0.4|0|0|10000||
E 105|lensFlare|Lens Flare|Post FX|Adds streaks, aperture ghosts, and a halo from bright image features.|6
  Amount|0|100|0|100|0.4|0|0|10000||
  Threshold|0|65|0|100|0.4|0|0|00000||
  Spacing|0|40|0|100|0.4|0|0|00000||
  Halo|0|30|0|100|0.4|0|0|00000||
  Dispersion|0|20|0|100|0.4|0|0|00000||
  Mix|0|100|0|100|0.4|0|0|10000||
E 106|lightShafts|Light Shafts|Post FX|Streaks bright image features away from a chosen light position.|6
  Amount|0|100|0|100|0.4|0|0|10000||
  Center X|0|50|0|100|0.4|0|0|00000||
  Center Y|0|25|0|100|0.4|0|0|00000||
  Reach|0|65|0|100|0.4|0|0|00000||
  Threshold|0|60|0|100|0.4|0|0|00000||
  Mix|0|100|0|100|0.4|0|0|10000||
E 107|lensDirt|Lens Dirt|Post FX|Reveals a deterministic dirt pattern where the picture is bright.|6
  Amount|0|100|0|100|0.4|0|0|10000||
  Size|0|40|1|100|0.4|0|0|00000||
  Density|0|35|0|100|0.4|0|0|00000||
  Threshold|0|60|0|100|0.4|0|0|00000||
  Seed|0|0|0|999|1|0|0|00000||
  Mix|0|100|0|100|0.4|0|0|10000||
E 108|bleachBypass|Bleach Bypass|Post FX|Combines reduced saturation with a silver-retention contrast treatment.|4
  Amount|0|100|0|100|0.4|0|0|10000||
  Saturation|0|25|0|100|0.4|0|0|00000||
  Contrast|0|50|0|100|0.4|0|0|00000||
  Mix|0|100|0|100|0.4|0|0|10000||
E 109|duotone|Duotone|Post FX|Maps shadows and highlights onto two chosen hues.|6
  Amount|0|100|0|100|0.4|0|0|10000||
  Shadow Hue|0|225|0|360|0.4|0|0|01001||
  Highlight Hue|0|40|0|360|0.4|0|0|01001||
  Saturation|0|65|0|100|0.4|0|0|00000||
  Contrast|0|0|-100|100|0.4|0|0|00000||
  Mix|0|100|0|100|0.4|0|0|10000||
E 110|colorThreshold|Color Threshold|Post FX|Separates light and dark values with an optional soft boundary.|4
  Amount|0|100|0|100|0.4|0|0|10000||
  Threshold|0|50|0|100|0.4|0|0|00000||
  Softness|0|0|0|100|0.4|0|0|00000||
  Mix|0|100|0|100|0.4|0|0|10000||
E 111|colorInvert|Color Invert|Post FX|Inverts display-space color for a photographic negative.|2
  Amount|0|100|0|100|0.4|0|0|10000||
  Mix|0|100|0|100|0.4|0|0|10000||
E 112|solarize|Solarize|Post FX|Inverts values above an adjustable display-space threshold.|3
  Amount|0|100|0|100|0.4|0|0|10000||
  Threshold|0|50|0|100|0.4|0|0|00000||
  Mix|0|100|0|100|0.4|0|0|10000||
E 113|channelSplit|Channel Split|Post FX|Offsets red and blue in a chosen direction.|4
  Amount|0|100|0|100|0.4|0|0|10000||
  Distance|0|6|0|40|0.4|0|0|00000||
  Angle|0|0|-180|180|0.4|0|0|01000||
  Mix|0|100|0|100|0.4|0|0|10000||
E 114|heatDistortion|Heat Distortion|Post FX|Animates a smooth refractive wave across the picture.|6
  Amount|0|100|0|100|0.4|0|0|10000||
  Size|0|35|1|100|0.4|0|0|00000||
  Speed|0|30|0|100|0.4|0|0|00000||
  Direction|0|90|-180|180|0.4|0|0|01000||
  Strength|0|8|0|40|0.4|0|0|00000||
  Mix|0|100|0|100|0.4|0|0|10000||
E 115|screenShake|Screen Shake|Post FX|Moves the picture with deterministic camera shake and safety zoom.|6
  Amount|0|100|0|100|0.4|0|0|10000||
  Distance|0|8|0|60|0.4|0|0|00000||
  Speed|0|35|0|100|0.4|0|0|00000||
  Rotation|0|1|0|10|0.1|0|0|01000||
  Zoom|0|105|100|150|0.4|0|0|00000||
  Mix|0|100|0|100|0.4|0|0|10000||
E 116|digitalGlitch|Digital Glitch|Post FX|Animates displaced bands and separated color channels.|6
  Amount|0|100|0|100|0.4|0|0|10000||
  Bands|0|40|1|100|0.4|0|0|00000||
  Speed|0|30|0|100|0.4|0|0|00000||
  Displacement|0|25|0|100|0.4|0|0|00000||
  Separation|0|5|0|30|0.4|0|0|00000||
  Mix|0|100|0|100|0.4|0|0|10000||
E 117|kaleidoscope|Kaleidoscope|Post FX|Mirrors the picture into radial sectors.|6
  Amount|0|100|0|100|0.4|0|0|10000||
  Segments|0|6|2|24|1|0|0|00000||
  Rotation|0|0|-180|180|0.4|0|0|01000||
  Center X|0|50|0|100|0.4|0|0|00000||
  Center Y|0|50|0|100|0.4|0|0|00000||
  Mix|0|100|0|100|0.4|0|0|10000||
E 118|edgeSmoothing|Edge Smoothing|Post FX|Softens high-contrast pixel edges with a local directional filter.|4
  Amount|0|100|0|100|0.4|0|0|10000||
  Threshold|0|15|1|100|0.4|0|0|00000||
  Strength|0|60|0|100|0.4|0|0|00000||
  Mix|0|100|0|100|0.4|0|0|10000||
E 119|deband|Deband|Post FX|Smooths small tonal steps and adds controlled dither.|5
  Amount|0|100|0|100|0.4|0|0|10000||
  Threshold|0|4|0|20|0.1|0|0|00000||
  Radius|0|4|1|20|0.1|0|0|00000||
  Dither|0|15|0|100|0.4|0|0|00000||
  Mix|0|100|0|100|0.4|0|0|10000||
E 120|letterbox|Letterbox|Post FX|Adds centered cinematic bars inside the picture.|4
  Amount|0|100|0|100|0.4|0|0|10000||
  Aspect|0|2.39|1|4|0.01|0|0|00000||
  Offset|0|0|-100|100|0.4|0|0|00000||
  Mix|0|100|0|100|0.4|0|0|10000||
E 121|crossProcess|Cross Process|Post FX|Applies opposing channel curves for a cross-processed color treatment.|5
  Amount|0|100|0|100|0.4|0|0|10000||
  Warmth|0|25|-100|100|0.4|0|0|00000||
  Contrast|0|30|0|100|0.4|0|0|00000||
  Saturation|0|110|0|200|0.4|0|0|00000||
  Mix|0|100|0|100|0.4|0|0|10000||
E 122|colorIsolation|Color Isolation|Post FX|Keeps a chosen hue while reducing saturation in other colors.|6
  Amount|0|100|0|100|0.4|0|0|10000||
  Hue|0|0|0|360|0.4|0|0|01001||
  Width|0|35|1|180|0.4|0|0|00000||
  Softness|0|20|1|90|0.4|0|0|00000||
  Outside Saturation|0|0|0|100|0.4|0|0|00000||
  Mix|0|100|0|100|0.4|0|0|10000||
E 123|aperture|Aperture|Framing||7
  Shape|1|0|0|3|1|0|1|00000||Letterbox,Pillarbox,Slit Wide,Slit Tall
  Aspect|0|2.39|1|4|0.004|3|0|00000||
  Amount|0|100|0|100|0.4|0|0|10000||
  Softness|0|0|0|100|0.3|0|0|10000||
  Center|0|50|0|100|0.3|12|0|10000||
  Bars|1|0|0|1|1|0|0|00000||Matte,Cut
  Bar Color|2|0|0|1|0.01|0|0|00000||
E 124|analogTv|Analog TV|Analog||0
E 125|captions|Captions|Generate|Draws a Transcript track on this clip. Use a transparent Blank clip for captions on their own video layer.|71
E 126|backdrop_pastel_terraces|Pastel Terraces|Backdrop||0
E 127|backdrop_cloud_cushions|Cloud Cushions|Backdrop||0
E 128|backdrop_candy_melt|Candy Melt|Backdrop||0
E 129|backdrop_comic_swell|Comic Swell|Backdrop||0
E 130|backdrop_midnight_facets|Midnight Facets|Backdrop||0
E 131|backdrop_nocturne_rings|Nocturne Rings|Backdrop||0
E 132|backdrop_velvet_hearts|Velvet Hearts|Backdrop||0
E 133|backdrop_porcelain_hearts|Porcelain Hearts|Backdrop||0
E 134|backdrop_midnight_hearts|Midnight Hearts|Backdrop||0
E 135|backdrop_rosewater|Rosewater|Backdrop||0
E 136|backdrop_scarlet_paper|Scarlet Paper|Backdrop||0
E 137|backdrop_love_letters|Love Letters|Backdrop||0
E 138|backdrop_ink_hearts|Ink Hearts|Backdrop||0
E 139|backdrop_blush_stickers|Blush Stickers|Backdrop||0
E 140|backdrop_chromatic_orchard|Chromatic Orchard|Backdrop||0
E 141|backdrop_watching_garden|Watching Garden|Backdrop||0
E 142|backdrop_melted_checkers|Melted Checkers|Backdrop||0
E 143|backdrop_lunar_ink|Lunar Ink|Backdrop||0
E 144|backdrop_marshmallow_parade|Marshmallow Parade|Backdrop||0
E 145|backdrop_sleepy_planets|Sleepy Planets|Backdrop||0
E 146|backdrop_jellybean_jumble|Jellybean Jumble|Backdrop||0
E 147|backdrop_wobbly_windows|Wobbly Windows|Backdrop||0
E 148|backdrop_noodle_dance|Noodle Dance|Backdrop||0
E 149|backdrop_bubble_tea|Bubble Tea|Backdrop||0
E 150|backdrop_mushroom_village|Mushroom Village|Backdrop||0
E 151|backdrop_sock_hop|Sock Hop|Backdrop||0
E 152|backdrop_gummy_gears|Gummy Gears|Backdrop||0
E 153|backdrop_googly_pebbles|Googly Pebbles|Backdrop||0
E 154|backdrop_cozy_quilt|Cozy Quilt|Backdrop||0
E 155|backdrop_toasty_tiles|Toasty Tiles|Backdrop||0
E 156|backdrop_squiggle_safari|Squiggle Safari|Backdrop||0
E 157|backdrop_daisy_disco|Daisy Disco|Backdrop||0
E 158|backdrop_pudding_peaks|Pudding Peaks|Backdrop||0
E 159|backdrop_paper_kites|Paper Kites|Backdrop||0
E 160|backdrop_sweater_weather|Sweater Weather|Backdrop||0
E 161|backdrop_rubber_rainbows|Rubber Rainbows|Backdrop||0
E 162|backdrop_lava_lounge|Lava Lounge|Backdrop||0
E 163|backdrop_moonlit_mobiles|Moonlit Mobiles|Backdrop||0
E 164|backdrop_pixel_plasma|Pixel Plasma|Backdrop||0
E 165|backdrop_copper_cascade|Copper Cascade|Backdrop||0
E 166|backdrop_bitplane_tunnel|Bitplane Tunnel|Backdrop||0
E 167|backdrop_diskette_rotozoom|Diskette Rotozoom|Backdrop||0
E 168|backdrop_raster_ribbons|Raster Ribbons|Backdrop||0
E 169|backdrop_dot_matrix_flight|Dot Matrix Flight|Backdrop||0
E 170|backdrop_interlace_rings|Interlace Rings|Backdrop||0
E 171|backdrop_checker_odyssey|Checker Odyssey|Backdrop||0
E 172|analogFinish|Analog Finish|Color|Apply film color, grain, and halation. Keep Input Encoding at Project Managed for converted footage; select a camera profile for unconverted camera footage.|0
E 173|receiver|Receiver|Analog|A television tuner and a tape deck failing together. Snow, roll, tear, hum, tracking, and dropouts come out of how those circuits respond. Every control starts healthy, so the picture does not change until one is turned.|0
E 174|chromaticZoom|Chromatic Zoom|Post FX|A zoom streak whose color channels travel different distances, with grain and vibrance on the same pass. Every control starts at rest, so the picture does not change until one is turned.|0
E 175|pictureTube|Picture Tube|Analog|Draws the picture on curved glass, with scanlines, a shadow mask, and phosphor glow. Every control starts at rest, so the picture does not change until one is turned.|0
E 176|swirlBokeh|Swirl Bokeh|Lens|Spreads highlights into aperture-shaped discs that curl into arcs toward the corners. Size starts at rest, so the picture does not change until it is turned up.|0
E 177|transform|Effect|Geometry||0
T -1|crossDissolve|Transition|Dissolve|0
T 0|crossDissolve|Dissolve|Dissolve|0
T 1|dipToBlack|Fade to Black|Dissolve|0
T 2|dipToWhite|Fade to White|Dissolve|0
T 3|filmDissolve|Optical Dissolve|Dissolve|0
T 4|wipeLeft|Wipe Left|Wipe|4
  Angle|0|180|0|360|0.5|0|0|01000||
  Softness|0|2|0|100|0.4|0|0|10000||
  Border|0|0|0|100|0.4|0|0|10000||
  Border Color|1|0|0|1|1|0|0|00000||White,Black
T 5|wipeRight|Wipe Right|Wipe|4
  Angle|0|0|0|360|0.5|0|0|01000||
  Softness|0|2|0|100|0.4|0|0|10000||
  Border|0|0|0|100|0.4|0|0|10000||
  Border Color|1|0|0|1|1|0|0|00000||White,Black
T 6|boxTurn|Box Turn|3D|2
  Perspective|0|100|0|200|0.4|0|0|10000||
  Shading|0|100|0|200|0.4|0|0|10000||
T 7|sphereReveal|Sphere Reveal|3D|4
  Refraction|0|100|0|200|0.4|0|0|10000||
  Edge Softness|0|100|0|200|0.4|0|0|10000||
  Center X|0|50|0|100|0.4|0|0|10000||
  Center Y|0|50|0|100|0.4|0|0|10000||
T 8|cardFlip|Card Flip|3D|3
  Travel|0|100|0|200|0.4|0|0|10000||
  Perspective|0|100|0|150|0.4|0|0|10000||
  Shading|0|100|0|200|0.4|0|0|10000||
T 9|kineticZoomIn|Dolly In|Kinetic|4
  Amount|0|40|0|300|0.4|0|0|10000||
  Direction|0|0|0|360|0.5|0|0|01000||
  Easing|1|2|0|5|1|0|0|00000||Linear,Smooth,Ease Out,Ease In,Anticipate,Overshoot
  Motion Blur|0|25|0|100|0.4|0|0|10000||
T 10|kineticZoomOut|Dolly Out|Kinetic|4
  Amount|0|40|0|300|0.4|0|0|10000||
  Direction|0|0|0|360|0.5|0|0|01000||
  Easing|1|2|0|5|1|0|0|00000||Linear,Smooth,Ease Out,Ease In,Anticipate,Overshoot
  Motion Blur|0|25|0|100|0.4|0|0|10000||
T 11|kineticPush|Push|Kinetic|4
  Amount|0|100|0|200|0.4|0|0|10000||
  Direction|0|180|0|360|0.5|0|0|01000||
  Easing|1|1|0|5|1|0|0|00000||Linear,Smooth,Ease Out,Ease In,Anticipate,Overshoot
  Motion Blur|0|20|0|100|0.4|0|0|10000||
T 12|kineticSlide|Slide Over|Kinetic|4
  Amount|0|100|0|200|0.4|0|0|10000||
  Direction|0|180|0|360|0.5|0|0|01000||
  Easing|1|5|0|5|1|0|0|00000||Linear,Smooth,Ease Out,Ease In,Anticipate,Overshoot
  Motion Blur|0|15|0|100|0.4|0|0|10000||
T 13|kineticWhipPan|Whip Pan|Kinetic|4
  Amount|0|100|0|300|0.4|0|0|10000||
  Direction|0|180|0|360|0.5|0|0|01000||
  Easing|1|1|0|5|1|0|0|00000||Linear,Smooth,Ease Out,Ease In,Anticipate,Overshoot
  Motion Blur|0|85|0|100|0.4|0|0|10000||
T 14|kineticGlide|Glide|Kinetic|4
  Amount|0|8|0|100|0.4|0|0|10000||
  Direction|0|90|0|360|0.5|0|0|01000||
  Easing|1|1|0|5|1|0|0|00000||Linear,Smooth,Ease Out,Ease In,Anticipate,Overshoot
  Motion Blur|0|0|0|100|0.4|0|0|10000||
T 15|cartoonPunch|Cartoon Punch|Stylize|0
T 16|anvilDrop|Anvil Drop|Stylize|0
T 17|paintBucketSpill|Paint Bucket Spill|Stylize|0
T 18|comicPanelFlip|Comic Panel Flip|Stylize|0
T 19|pageRipPortal|Page Rip Portal|Stylize|0
T 20|slimeWipe|Slime Wipe|Stylize|0
T 21|fireballPass|Fireball Pass|Stylize|0
T 22|burningFilm|Burning Film|Stylize|0
T 23|emberDisassembly|Ember Disassembly|Stylize|0
T 24|phoenixBurst|Phoenix Burst|Stylize|0
T 25|pixelBossDefeat|Pixel Boss Defeat|Stylize|0
T 26|levelComplete|Level Complete|Stylize|0
T 27|warpPipeDrop|Pipe Drop|Stylize|0
T 28|inventorySwap|Inventory Swap|Stylize|0
T 29|respawnFlash|Respawn Flash|Stylize|0
T 30|loadingCorruption|Loading Corruption|Stylize|0
T 31|glitchGuillotine|Glitch Guillotine|Stylize|0
T 32|signalHijack|Signal Hijack|Stylize|0
T 33|compressionCollapse|Compression Collapse|Stylize|0
T 34|scanLineSwap|Scan-Line Swap|Stylize|0
T 35|demosceneTunnel|Demoscene Tunnel|Stylize|0
T 36|plasmaDissolve|Plasma Dissolve|Stylize|0
T 37|checkerboardVortex|Checkerboard Vortex|Stylize|0
T 38|fractalZoom|Fractal Zoom|Stylize|0
T 39|metaballMerge|Metaball Merge|Stylize|0
T 40|kaleidoscopeSnap|Kaleidoscope Snap|Stylize|0
T 41|blackHoleCut|Black Hole Cut|Stylize|0
T 42|gravityFlip|Gravity Flip|Stylize|0
T 43|glassMonster|Glass Monster|Stylize|0
T 44|confettiCannon|Confetti Cannon|Stylize|0
T 45|rubberSheetSlingshot|Rubber Sheet Slingshot|Stylize|0
T 46|tvChannelSlam|TV Channel Slam|Stylize|0
T 47|stickerPeel|Sticker Peel|Stylize|0
T 48|cardboardStageChange|Cardboard Stage Change|Stylize|0
T 49|portalTeeth|Portal Teeth|Stylize|0
T 50|eyeballIris|Eyeball Iris|Stylize|0
T 51|discoBallWipe|Disco Ball Wipe|Stylize|0
T 52|waveformWipeout|Waveform Wipeout|Stylize|0
T 53|beatSmashedCut|Beat-Smashed Cut|Stylize|0
T 54|wrongTransition|Wrong Transition|Stylize|0
T 55|constantPower|Equal Power|Crossfade|0
T 56|constantGain|Linear Fade|Crossfade|0
T 57|smartTransition|Smart Transition|Smart|0
T 58|crossDissolve|Transition|Dissolve|0
B 0|46|Drift|Soft|0|0|1|backdrop_drift|Slow fields of color travel gently across the frame.
B 1|47|Warp|Soft|0|0|1|backdrop_warp|Layered color folds into a soft marbled flow.
B 2|48|Liquid|Soft|0|0|1|backdrop_liquid|Broad pools of color float and merge.
B 3|49|Aurora|Soft|0|0|1|backdrop_aurora|Curtains of light rise and bend across the frame.
B 4|50|Caustics|Soft|0|0|1|backdrop_caustics|Moving light lattices cross like reflections on water.
B 5|51|Nebula|Soft|0|0|1|backdrop_nebula|Clouds of color gather into a deep, quiet field.
B 6|52|Smoke|Soft|0|0|1|backdrop_smoke|Soft plumes shear and curl as they travel.
B 7|53|Ripples|Soft|0|0|1|backdrop_ripples|Overlapping circular waves spread and interfere.
B 8|54|Grid Horizon|Graphic|1|0|1|backdrop_grid_horizon|A perspective grid travels toward a distant horizon.
B 9|55|Starfield|Graphic|1|0|1|backdrop_starfield|Points of light stream forward through space.
B 10|56|Tunnel|Graphic|1|0|1|backdrop_tunnel|A patterned bore turns and advances around the viewer.
B 11|57|Bars|Graphic|1|0|1|backdrop_bars|Bright horizontal bands sweep across the frame.
B 12|58|Rotozoom|Graphic|1|0|1|backdrop_rotozoom|A repeating pattern rotates and zooms continuously.
B 13|59|Twister|Graphic|1|0|1|backdrop_twister|A ribboned column twists from side to side.
B 14|60|Truchet|Graphic|1|0|1|backdrop_truchet|Interlocking curved tiles shift into new paths.
B 15|61|Halftone Wave|Graphic|1|0|1|backdrop_halftone_wave|A field of dots rises and falls in travelling waves.
B 16|62|Metaballs|Deep|2|0|1|backdrop_metaballs|Rounded fields gather, touch, and pull apart.
B 17|63|Escape|Deep|2|0|0|backdrop_escape|A detailed orbit pattern changes along a closed path.
B 18|64|Kaleidoscope|Deep|2|0|1|backdrop_kaleidoscope|Folded color repeats into rotating radial symmetry.
B 19|65|Voronoi|Deep|2|0|1|backdrop_voronoi|Moving cells grow, meet, and separate.
B 20|66|Flow|Deep|2|0|1|backdrop_flow|Fine streams of color follow a curling field.
B 21|67|Volume|Deep|2|0|1|backdrop_volume|Translucent color layers build depth as they move.
B 22|68|Corridor|Deep|2|0|1|backdrop_corridor|Repeating walls move steadily into the distance.
B 23|69|Refract|Deep|2|0|1|backdrop_refract|Glass-like ribbons bend and offset the color beneath them.
B 24|72|Field Recorder|Overlay Graphics|3|0|0|backdrop_field_recorder|A clean recording frame adds corner guides, a status light, and active audio meters.
B 25|73|Long-Range Scope|Overlay Graphics|3|0|1|backdrop_long_range_scope|A restrained optical reticle breathes and drifts over the shot.
B 26|74|Watchtower|Overlay Graphics|3|0|0|backdrop_watchtower|A surveillance monitor adds camera data, scan lines, and detection boxes.
B 27|75|Neon Circuit|Overlay Graphics|3|0|1|backdrop_neon_circuit|Luminous circuit paths race around the edge of the frame.
B 28|76|Ink Notes|Overlay Graphics|3|0|0|backdrop_ink_notes|Hand-drawn review marks sketch themselves around the action.
B 29|77|Gilded Garden|Overlay Graphics|3|0|1|backdrop_gilded_garden|Fine botanical ornaments grow and shimmer at the frame edges.
B 30|86|Lightwell|Cinema|0|20|0|backdrop_lightwell|A narrow shaft of warm light opens into a dark room.
B 31|87|Bulletin Layers|News|1|12|0|backdrop_bulletin_layers|Flat panels and fine rules frame a clear headline area.
B 32|88|Elastic Blocks|Music|1|4|0|backdrop_elastic_blocks|Rounded color blocks stretch and settle around the frame.
B 33|89|Paper Hills|Cartoon|0|16|0|backdrop_paper_hills|Irregular cut-paper silhouettes overlap beneath an open sky.
B 34|90|Offset Print|Retro|1|10|0|backdrop_offset_print|Broad ink shapes overlap on lightly textured paper.
B 35|91|Signal Ledger|Hacker|1|10|0|backdrop_signal_ledger|Short luminous marks update in ordered columns.
B 36|92|Morning Linen|Calm|0|32|0|backdrop_morning_linen|Soft daylight moves over a lightly woven surface.
B 37|126|Pastel Terraces|Pastel|1|0|1|backdrop_pastel_terraces|Broad pastel strata with stepped lighting and soft colored contours.
B 38|127|Cloud Cushions|Pastel|1|0|1|backdrop_cloud_cushions|Rounded pastel cloud surfaces with scalloped cel shadows.
B 39|128|Candy Melt|Cartoon|1|0|1|backdrop_candy_melt|Glossy candy folds with bold cartoon shading.
B 40|129|Comic Swell|Cartoon|1|0|1|backdrop_comic_swell|Sweeping comic ribbons with crisp ink contours.
B 41|130|Midnight Facets|Dark|1|0|1|backdrop_midnight_facets|Dark beveled planes crossed by thin illuminated edges.
B 42|131|Nocturne Rings|Dark|1|0|1|backdrop_nocturne_rings|Dark enamel ripples with offset rings and shaded relief.
B 43|132|Velvet Hearts|Romance|1|0|1|backdrop_velvet_hearts|Soft ruby hearts drift through a red velvet field.
B 44|133|Porcelain Hearts|Romance|1|0|1|backdrop_porcelain_hearts|Pearl hearts float over warm white with soft rose shadows.
B 45|134|Midnight Hearts|Romance|1|0|1|backdrop_midnight_hearts|Luminous rose hearts emerge from a deep midnight field.
B 46|135|Rosewater|Romance|1|0|1|backdrop_rosewater|Soft heart-shaped ripples wash across a light pink field.
B 47|136|Scarlet Paper|Romance Cel|1|0|1|backdrop_scarlet_paper|Cut-paper hearts with crisp stepped shading on scarlet.
B 48|137|Love Letters|Romance Cel|1|0|1|backdrop_love_letters|Ink-edged heart stamps on an ivory paper field.
B 49|138|Ink Hearts|Romance Cel|1|0|1|backdrop_ink_hearts|Cel-shaded crimson heart emblems against near-black ink.
B 50|139|Blush Stickers|Romance Cel|1|0|1|backdrop_blush_stickers|Playful heart stickers with colored outlines on light blush.
B 51|140|Chromatic Orchard|Psychedelic|1|0|1|backdrop_chromatic_orchard|Rotating psychedelic petals with stepped enamel bands.
B 52|141|Watching Garden|Psychedelic|1|0|1|backdrop_watching_garden|Surreal eyes drift through an undulating ink garden.
B 53|142|Melted Checkers|Psychedelic|1|0|1|backdrop_melted_checkers|Warped checker ribbons and thick psychedelic ink contours.
B 54|143|Lunar Ink|Psychedelic|1|0|1|backdrop_lunar_ink|Nested moons and rippling orbital engravings on dark indigo.
B 55|144|Marshmallow Parade|Cartoon Playground|1|0|1|backdrop_marshmallow_parade|Puffy marching cushions with soft bevels and little sleepy faces.
B 56|145|Sleepy Planets|Cartoon Playground|1|0|1|backdrop_sleepy_planets|Ringed sleepy worlds bob through a broad midnight sky.
B 57|146|Jellybean Jumble|Cartoon Playground|1|0|1|backdrop_jellybean_jumble|Polished jellybean shapes tumble over curved candy stripes.
B 58|147|Wobbly Windows|Cartoon Playground|1|0|1|backdrop_wobbly_windows|Uneven window panes wobble with elastic beveled frames.
B 59|148|Noodle Dance|Cartoon Playground|1|0|1|backdrop_noodle_dance|Interwoven noodle ribbons curl through contrasting enamel bands.
B 60|149|Bubble Tea|Cartoon Playground|1|0|1|backdrop_bubble_tea|Milky tea waves carry glossy pearls beneath a tilted straw.
B 61|150|Mushroom Village|Cartoon Playground|1|0|1|backdrop_mushroom_village|Scalloped mushroom canopies sway above a tiny stem village.
B 62|151|Sock Hop|Cartoon Playground|1|0|1|backdrop_sock_hop|Striped bent socks bounce with elastic heels and cuffs.
B 63|152|Gummy Gears|Cartoon Playground|1|0|1|backdrop_gummy_gears|Meshing gummy cogwheels turn through stepped sugar highlights.
B 64|153|Googly Pebbles|Cartoon Playground|1|0|1|backdrop_googly_pebbles|Irregular smooth stones glance around with curious paired eyes.
B 65|154|Cozy Quilt|Cozy Funk|1|0|1|backdrop_cozy_quilt|Padded diamond patches rise and settle along stitched seams.
B 66|155|Toasty Tiles|Cozy Funk|1|0|1|backdrop_toasty_tiles|Rounded toast tiles warm with crust bands and butter diamonds.
B 67|156|Squiggle Safari|Cozy Funk|1|0|1|backdrop_squiggle_safari|Zigzags and curling loops alternate across a wavy textile field.
B 68|157|Daisy Disco|Cozy Funk|1|0|1|backdrop_daisy_disco|Scalloped daisies rotate around rich sunken flower centers.
B 69|158|Pudding Peaks|Cozy Funk|1|0|1|backdrop_pudding_peaks|Layered pudding hills rock beneath smooth caramel caps.
B 70|159|Paper Kites|Cozy Funk|1|0|1|backdrop_paper_kites|Folded paper diamonds sail on fine wavering strings.
B 71|160|Sweater Weather|Cozy Funk|1|0|1|backdrop_sweater_weather|Interlocking knitted chevrons breathe with woven rib shading.
B 72|161|Rubber Rainbows|Cozy Funk|1|0|1|backdrop_rubber_rainbows|Stacked rubber arches bend over broad shaded rainbow bands.
B 73|162|Lava Lounge|Cozy Funk|1|0|1|backdrop_lava_lounge|Warm wax lobes merge into a slow, continuous lounge field.
B 74|163|Moonlit Mobiles|Cozy Funk|1|0|1|backdrop_moonlit_mobiles|Hanging crescents and diamonds sway from fine mobile wires.
B 75|164|Pixel Plasma|Pixel Demos|1|0|1|backdrop_pixel_plasma|Sixteen bands of violet and mint plasma cycle across a crisp low-resolution grid.
B 76|165|Copper Cascade|Pixel Demos|1|0|1|backdrop_copper_cascade|Stacked metallic raster bands weave over a stepped midnight wave.
B 77|166|Bitplane Tunnel|Pixel Demos|1|0|1|backdrop_bitplane_tunnel|Angular tiled walls spiral into a pixelated blue and amber vanishing point.
B 78|167|Diskette Rotozoom|Pixel Demos|1|0|1|backdrop_diskette_rotozoom|A rotating, zooming mosaic of nested square tiles in a warm limited palette.
B 79|168|Raster Ribbons|Pixel Demos|1|0|1|backdrop_raster_ribbons|Broad twisting ribbons cross a dark raster field with stepped face shading.
B 80|169|Dot Matrix Flight|Pixel Demos|1|0|1|backdrop_dot_matrix_flight|Layers of square stars stream through an indigo pixel sky.
B 81|170|Interlace Rings|Pixel Demos|1|0|1|backdrop_interlace_rings|Two moving wave sources create hard-edged teal and cream interference bands.
B 82|171|Checker Odyssey|Pixel Demos|1|0|1|backdrop_checker_odyssey|A scrolling checker floor meets a striped sunset on a low-resolution horizon.
C 0 2 3 18 172 1 7 8 78 6 41 9 10 11 12 13 14 15 16 17 79 80 176 81 82 83 4 5 70 123 124 173 175 93 94 95 96 97 98 99 100 101 102 103 104 105 106 107 108 109 110 111 112 113 114 115 116 117 118 119 120 121 122 174 31 32 33 34 35 36 37 38 84 85 40 125 19 20 21 22 23 24 25 26 27 28 29 30 42 43 44 45 71
)golden";

}  // namespace rmt::project::testing
