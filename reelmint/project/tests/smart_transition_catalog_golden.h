#pragma once
// Reviewed dump of the Smart Transition catalogue (see TableMatchesReviewedDump):
// per package "id|name|category|version|weight|preferred duration|handover|
// paired audio type|capabilities|parameter count", its description, then one
// line per parameter "name|kind|default|min|max|step|unit|mode mask|selects
// mode|options".

namespace rmt::project::testing {

inline constexpr const char kSmartTransitionCatalogGolden[] = R"golden(dissolve|Dissolve|Blend|v1|w0|0|0.5|55|0|5
  A linear or eased blend, with an optional color dip. Optical adds a restrained brightness lift where the shots overlap.
  Intensity|0|100|0|200|0.4|%|0|0|
  Curve|1|0|0|2|0.05|-|0|0|Linear,Film,Optical
  Dip|0|0|0|100|0.4|%|0|0|
  Dip Color|1|0|0|1|0.05|-|0|0|Black,White
  Hold|0|30|0|100|0.4|%|0|0|
wipe|Wipe|Wipe|v1|w0|0|0.5|55|0|6
  One picture uncovers the other behind a moving edge. Shape chooses a straight edge, a barn door, an iris, or a clock, and the edge can be soft and carry a border.
  Intensity|0|100|0|200|0.4|%|0|0|
  Shape|1|0|0|3|0.05|-|0|0|Linear,Barn Door,Iris,Clock
  Angle|0|0|0|360|0.5|deg|0|0|
  Softness|0|4|0|100|0.4|%|0|0|
  Border|0|0|0|100|0.4|%|0|0|
  Border Color|1|0|0|1|0.05|-|0|0|White,Black
shapeBand|Shape Band|Wipe|v1|w0|203212800000|0.5|55|0|8
  Flat color shapes lead a geometric reveal. Shape picks the figure, and the bands are the copies stacked ahead of the picture.
  Intensity|0|100|0|200|0.4|%|0|0|
  Shape|1|0|0|19|0.05|-|0|1|Slide,Steps,Blinds,Iris,Pop,Corner,Dots,Sweep,Diamond,Arrow,Shutter,Doors,Pinwheel,Clock,Fan,Swing,Zigzag,Wave,Grid,Brush
  Angle|0|0|0|360|0.5|deg|786087|0|
  Count|0|8|2|24|0.05|-|1000646|0|
  Stagger|0|70|0|100|0.4|%|786630|0|
  Band|0|50|0|100|0.4|%|0|0|
  Softness|0|2|0|100|0.4|%|0|0|
  Palette|1|0|0|3|0.05|-|0|0|Signal,Ink,Glacier,Heat
chromaBloom|Chroma Bloom|Warp|v1|w0|0|0.5|55|0|4
  The color channels separate, travel apart, and reconverge on the incoming shot.
  Intensity|0|100|0|200|0.4|%|0|0|
  Separation|0|35|0|100|0.4|%|0|0|
  Spin|0|25|-180|180|0.5|deg|0|0|
  Softness|0|30|0|100|0.4|%|0|0|
melt|Melt|Warp|v1|w0|0|0.5|55|0|4
  The outgoing shot sags and drips away in columns, uncovering the incoming one.
  Intensity|0|100|0|200|0.4|%|0|0|
  Drip Length|0|55|0|200|0.4|%|0|0|
  Variation|0|60|0|100|0.4|%|0|0|
  Smear|0|40|0|100|0.4|%|0|0|
kaleidoscopeFold|Kaleidoscope Fold|Warp|v1|w0|0|0.5|55|0|4
  The frame folds into a mirrored mandala at the cut and unfolds onto the incoming shot.
  Intensity|0|100|0|200|0.4|%|0|0|
  Segments|0|8|2|24|0.05|-|0|0|
  Twist|0|45|-360|360|0.6|deg|0|0|
  Center Bias|0|20|0|100|0.4|%|0|0|
heatPass|Heat Pass|Warp|v1|w0|0|0.5|55|0|4
  A wave of heat crosses the frame, bending the outgoing shot and leaving the incoming one behind it.
  Intensity|0|100|0|200|0.4|%|0|0|
  Distortion|0|45|0|100|0.4|%|0|0|
  Scale|0|40|5|100|0.4|%|0|0|
  Direction|0|0|-180|180|0.5|deg|0|0|
colorBridge|Sampled Color Fade|Dissolve|v1|w0|0|0.5|55|128|3
  Dips through the color the two shots share rather than through black.
  Intensity|0|100|0|200|0.4|%|0|0|
  Hold|0|30|0|100|0.4|%|0|0|
  Saturation|0|100|0|200|0.4|%|0|0|
lumaDissolve|Luma Dissolve|Dissolve|v1|w0|0|0.5|55|0|3
  Hands the cut over through the outgoing shot's own darks or highlights rather than evenly.
  Intensity|0|100|0|200|0.4|%|0|0|
  Order|1|0|0|1|0.05|-|0|0|Darks First,Highlights First
  Edge Softness|0|35|0|100|0.4|%|0|0|
channelChange|Channel Change|Analog|v1|w0|190512000000|0.45|56|0|8
  The outgoing shot loses sync, static covers the change, and the incoming one rolls in and locks.
  Intensity|0|100|0|200|0.4|%|0|0|
  Snow|0|85|0|100|0.4|%|0|0|
  Roll|0|60|0|100|0.4|%|0|0|
  Tear|0|55|0|100|0.4|%|0|0|
  Static Size|0|3|1|12|0.05|-|0|0|
  Scanlines|0|55|0|100|0.4|%|0|0|
  Curvature|0|35|0|100|0.4|%|0|0|
  Color Bleed|0|35|0|100|0.4|%|0|0|
crtCollapse|CRT Power Cycle|Analog|v1|w0|203212800000|0.5|56|0|5
  The picture collapses to a line and a dot, the phosphor decays, and the next shot opens back out of it.
  Intensity|0|100|0|200|0.4|%|0|0|
  Collapse|0|90|0|100|0.4|%|0|0|
  Line Bloom|0|70|0|100|0.4|%|0|0|
  Afterglow|0|55|0|100|0.4|%|0|0|
  Phosphor|0|25|0|100|0.4|%|0|0|
uhfDialSpin|UHF Dial Spin|Analog|v1|w0|254016000000|0.5|56|0|5
  Stations flash past as the dial turns, each badly tuned, and the last click lands on the next shot.
  Intensity|0|100|0|200|0.4|%|0|0|
  Stations|0|5|1|12|0.06|-|0|0|
  Ghosting|0|60|0|100|0.4|%|0|0|
  Snow|0|70|0|100|0.4|%|0|0|
  Mistune|0|65|0|100|0.4|%|0|0|
verticalRoll|Vertical Roll|Analog|v1|w0|228614400000|0.38|55|0|5
  The picture rolls, the blanking bar carries the swap, and the next shot bounces into sync.
  Intensity|0|100|0|200|0.4|%|0|0|
  Roll Speed|0|55|0|100|0.4|%|0|0|
  Bar Width|0|40|0|100|0.4|%|0|0|
  Bar Noise|0|60|0|100|0.4|%|0|0|
  Settle|0|65|0|100|0.4|%|0|0|
signalDropout|Signal Dropout|Analog|v1|w0|203212800000|0.72|56|0|5
  Colour drains, the picture breaks into holding blocks, snow covers the gap, and the next shot locks in hard.
  Intensity|0|100|0|200|0.4|%|0|0|
  Decay|0|70|0|100|0.4|%|0|0|
  Blocking|0|60|0|100|0.4|%|0|0|
  Snow|0|85|0|100|0.4|%|0|0|
  Snap|0|85|0|100|0.4|%|0|0|
degaussSwap|Degauss|Analog|v1|w0|177811200000|0.5|55|0|5
  The raster wobbles in a decaying ring, the guns pull apart, and the next shot is there when the field collapses.
  Intensity|0|100|0|200|0.4|%|0|0|
  Wobble|0|65|0|100|0.4|%|0|0|
  Fringe|0|70|0|100|0.4|%|0|0|
  Bloom|0|55|0|100|0.4|%|0|0|
  Rings|0|45|0|100|0.4|%|0|0|
slideCarousel|Slide Change|Projection|v1|w0|279417600000|0.5|56|0|6
  The slide lifts out of the gate, the bare lamp shows through, and the next one drops in and settles against its stop.
  Intensity|0|100|0|200|0.4|%|0|0|
  Lamp|0|75|0|100|0.4|%|0|0|
  Dust|0|55|0|100|0.4|%|0|0|
  Bounce|0|60|0|100|0.4|%|0|0|
  Defocus|0|50|0|100|0.4|%|0|0|
  Gate|0|65|0|100|0.4|%|0|0|
lensRevolver|Lens Revolver|Optical|v1|w0|203212800000|0.5|55|0|4
  Trial lenses roll through the optical axis. The outgoing shot leaves in one glass, the incoming shot seats in the next, warped and fringed until the click.
  Intensity|0|100|0|200|0.4|%|0|0|
  Distortion|0|70|0|100|0.4|%|0|0|
  Chromatic Aberration|0|55|0|100|0.4|%|0|0|
  Clicks|0|2|1|8|0.06|-|0|0|
gateFlare|Gate Flare|Optical|v1|w0|228614400000|0.44|55|0|6
  Light gets past the magazine's trap and floods the frame from one edge. The cut is inside the flood, where the picture is already gone.
  Intensity|0|100|0|200|0.4|%|0|0|
  Bloom|0|60|0|100|0.4|%|0|0|
  Warmth|0|45|0|100|0.4|%|0|0|
  Entry|0|155|0|360|0.5|deg|0|0|
  Weave|0|35|0|100|0.4|%|0|0|
  Grain|0|50|0|100|0.4|%|0|0|
imageCircle|Image Circle|Optical|v1|w0|304819200000|0.5|55|0|6
  The lens stops covering the frame. Corners fall into a soft fringed dark, the cut happens where nothing is legible, and the circle opens on the next shot.
  Intensity|0|100|0|200|0.4|%|0|0|
  Chromatic Aberration|0|70|0|100|0.4|%|0|0|
  Distortion|0|45|0|100|0.4|%|0|0|
  Falloff|0|60|0|100|0.4|%|0|0|
  Smear|0|55|0|100|0.4|%|0|0|
  Glare|0|40|0|100|0.4|%|0|0|
filterSlide|Filter Slide|Optical|v1|w0|254016000000|0.5|55|0|6
  A diffusion filter crosses the lens. Highlights bloom and streak along its ruling while it passes, and the cut is under the thickest part of the glass.
  Intensity|0|100|0|200|0.4|%|0|0|
  Angle|0|12|0|360|0.5|deg|0|0|
  Diffusion|0|65|0|100|0.4|%|0|0|
  Streak|0|55|0|100|0.4|%|0|0|
  Edge|0|60|0|100|0.4|%|0|0|
  Bend|0|45|0|100|0.4|%|0|0|
anamorphicPull|Anamorphic Pull|Optical|v1|w0|279417600000|0.5|55|0|5
  A scope adapter seats over the cut. The frame squeezes, the sides bow and fringe, a highlight returns as a blue line, and the next shot desqueezes out of it.
  Intensity|0|100|0|200|0.4|%|0|0|
  Squeeze|0|65|0|100|0.4|%|0|0|
  Streak|0|60|0|100|0.4|%|0|0|
  Softness|0|50|0|100|0.4|%|0|0|
  Fringe|0|55|0|100|0.4|%|0|0|
catchCut|Catch Cut|Camera|v1|w0|177811200000|0.4|55|128|3
  A tightening camera hands its framing to the incoming shot through a short exposure smear.
  Intensity|0|100|0|200|0.4|%|0|0|
  Tighten|0|12|0|40|0.4|-|0|0|
  Smear|0|45|0|100|0.4|-|0|0|
dualCanvas|Dual Canvas|Camera|v1|w0|228614400000|0.55|55|0|2
  The incoming shot grows as a second framed canvas from the lower right.
  Intensity|0|100|0|200|0.4|%|0|0|
  Border|0|8|0|24|0.4|-|0|0|
exposureSlam|Exposure Slam|Optical|v1|w0|152409600000|0.5|55|0|3
  Exposure rises into a bright handover and falls sharply onto the next shot.
  Intensity|0|100|0|200|0.4|%|0|0|
  Exposure|0|65|0|100|0.4|-|0|0|
  Punch|0|20|0|60|0.4|-|0|0|
panelSpread|Panel Spread|Graphic|v1|w0|304819200000|0.65|56|0|3
  The outgoing shot divides into six guttered still panels; the final panel opens onto the incoming shot.
  Intensity|0|100|0|200|0.4|%|0|0|
  Gutter|0|18|2|36|0.4|-|0|0|
  Stagger|0|50|0|100|0.4|-|0|0|
freezeBeat|Freeze Beat|Camera|v1|w0|127008000000|0.7|55|128|2
  A held outgoing frame gives the incoming shot a short, hard entrance.
  Intensity|0|100|0|200|0.4|%|0|0|
  Punch|0|18|0|50|0.4|-|0|0|
corridorFold|Corridor Fold|Space|v1|w0|254016000000|0.5|55|0|2
  The outgoing picture folds into corridor walls around the incoming far doorway.
  Intensity|0|100|0|200|0.4|%|0|0|
  Depth|0|65|10|100|0.4|-|0|0|
thresholdShift|Threshold Shift|Space|v1|w0|177811200000|0.5|55|0|2
  An architectural plane cuts through the frame with a brief fluorescent edge.
  Intensity|0|100|0|200|0.4|%|0|0|
  Edge|0|20|2|50|0.4|-|0|0|
bureauStamp|Bureau Stamp|Graphic|v1|w0|203212800000|0.45|56|0|2
  The incoming picture hits the outgoing shot as a rectangular ink stamp.
  Intensity|0|100|0|200|0.4|%|0|0|
  Bleed|0|14|0|30|0.4|-|0|0|
stutterCut|Stutter Cut|Time|v1|w0|203212800000|0.5|56|0|3
  Local fragments hold and warp before the next shot locks into place.
  Intensity|0|100|0|200|0.4|%|0|0|
  Fracture|0|55|0|100|0.4|-|0|0|
  Steps|0|16|4|30|0.4|-|0|0|
rewindBridge|Rewind Bridge|Time|v1|w0|254016000000|0.5|56|128|2
  A few earlier outgoing exposures run backward before the next shot starts forward.
  Intensity|0|100|0|200|0.4|%|0|0|
  Ghost|0|38|0|100|0.4|-|0|0|
facetFracture|Facet Fracture|Optical|v1|w0|228614400000|0.5|55|0|3
  Prismatic facets refract both pictures through a cracked optic.
  Intensity|0|100|0|200|0.4|%|0|0|
  Refraction|0|60|0|100|0.4|-|0|0|
  Facets|0|8|3|16|0.4|-|0|0|
lightBurn|Light Reveal|Optical|v1|w0|203212800000|0.5|55|0|3
  A shaped cone of light burns through to the incoming picture.
  Intensity|0|100|0|200|0.4|%|0|0|
  Softness|0|18|2|50|0.4|-|0|0|
  Bloom|0|45|0|100|0.4|-|0|0|
doublePlate|Double Plate|Optical|v1|w0|279417600000|0.55|55|0|2
  Both shots occupy the frame in red-weighted light until a passage opens.
  Intensity|0|100|0|200|0.4|%|0|0|
  Red Mix|0|55|0|100|0.4|-|0|0|
spiralGate|Spiral Gate|Optical|v1|w0|254016000000|0.5|55|0|2
  A dark liquid spiral carries the outgoing picture into the incoming one.
  Intensity|0|100|0|200|0.4|%|0|0|
  Turns|0|55|0|100|0.4|-|0|0|
strandDraw|Strand Draw|Graphic|v1|w0|254016000000|0.5|56|0|2
  Fine strands stitch the outgoing picture to the incoming frame.
  Intensity|0|100|0|200|0.4|%|0|0|
  Light|0|55|0|100|0.4|-|0|0|
chapterSmash|Chapter Smash|Graphic|v1|w0|177811200000|0.5|56|0|2
  A short black chapter card interrupts the cut, then releases the incoming shot.
  Intensity|0|100|0|200|0.4|%|0|0|
  Hold|0|35|0|70|0.4|-|0|0|
safeCircle|Safe Circle|Optical|v1|w0|228614400000|0.5|55|0|2
  Darkness closes to a point, holds briefly, and opens as a pool of light on the next shot.
  Intensity|0|100|0|200|0.4|%|0|0|
  Softness|0|20|2|60|0.4|-|0|0|
fogFront|Fog Front|Optical|v1|w0|304819200000|0.5|55|0|2
  A drifting density front veils the old shot and clears onto the new one.
  Intensity|0|100|0|200|0.4|%|0|0|
  Density|0|65|0|100|0.4|-|0|0|
horrorFlash|Horror Flash|Time|v1|w0|101606400000|0.5|56|128|2
  A held exposure flashes into harsh monochrome before the next shot.
  Intensity|0|100|0|200|0.4|%|0|0|
  Flash|0|65|0|100|0.4|-|0|0|
timefall|Rain Dissolve|Optical|v1|w0|304819200000|0.5|55|0|2
  Fine rain streaks etch the outgoing picture and leave the incoming shot behind.
  Intensity|0|100|0|200|0.4|%|0|0|
  Rain|0|60|0|100|0.4|-|0|0|
snapshotHold|Snapshot Hold|Graphic|v1|w0|254016000000|0.6|56|128|2
  The outgoing shot holds as a graded snapshot within a thin frame, then releases.
  Intensity|0|100|0|200|0.4|%|0|0|
  Frame|0|35|0|100|0.4|-|0|0|
concreteIris|Concrete Iris|Space|v1|w0|254016000000|0.5|55|0|2
  Four concrete planes close over the cut and retract from the next picture.
  Intensity|0|100|0|200|0.4|%|0|0|
  Texture|0|40|0|100|0.4|-|0|0|
timeSkip|Time Skip|Time|v1|w0|304819200000|0.5|56|128|2
  Discrete outgoing exposures step forward into a short montage handover.
  Intensity|0|100|0|200|0.4|%|0|0|
  Steps|0|6|3|12|0.4|-|0|0|
springPush|Spring Push|Kinetic|v1|w0|177811200000|0.5|55|0|5
  Both shots travel in one direction and dissolve into a small elastic landing.
  Intensity|0|100|0|200|0.4|%|0|0|
  Direction|0|0|0|360|0.5|deg|0|0|
  Amount|0|100|0|200|0.4|%|0|0|
  Elasticity|0|65|0|100|0.4|%|0|0|
  Softness|0|55|0|100|0.4|%|0|0|
glideSweep|Glide Sweep|Kinetic|v1|w0|215913600000|0.5|55|0|5
  A broad feathered sweep carries the next shot into place with a quiet scale drift.
  Intensity|0|100|0|200|0.4|%|0|0|
  Direction|0|0|0|360|0.5|deg|0|0|
  Amount|0|100|0|200|0.4|%|0|0|
  Elasticity|0|35|0|100|0.4|%|0|0|
  Softness|0|75|0|100|0.4|%|0|0|
scaleRelay|Scale Relay|Kinetic|v1|w0|177811200000|0.5|55|0|5
  The outgoing shot pushes closer as a wider incoming shot catches up and settles.
  Intensity|0|100|0|200|0.4|%|0|0|
  Direction|0|0|0|360|0.5|deg|0|0|
  Amount|0|100|0|200|0.4|%|0|0|
  Elasticity|0|55|0|100|0.4|%|0|0|
  Softness|0|65|0|100|0.4|%|0|0|
scaleRetreat|Scale Retreat|Kinetic|v1|w0|215913600000|0.5|55|0|5
  The outgoing shot eases back while the next shot opens from a tighter crop.
  Intensity|0|100|0|200|0.4|%|0|0|
  Direction|0|180|0|360|0.5|deg|0|0|
  Amount|0|100|0|200|0.4|%|0|0|
  Elasticity|0|55|0|100|0.4|%|0|0|
  Softness|0|70|0|100|0.4|%|0|0|
elasticArc|Elastic Arc|Kinetic|v1|w0|215913600000|0.5|55|0|5
  A curved directional glide carries a restrained roll through the dissolve.
  Intensity|0|100|0|200|0.4|%|0|0|
  Direction|0|315|0|360|0.5|deg|0|0|
  Amount|0|100|0|200|0.4|%|0|0|
  Elasticity|0|55|0|100|0.4|%|0|0|
  Softness|0|65|0|100|0.4|%|0|0|
tiltDissolve|Tilt Dissolve|Kinetic|v1|w0|203212800000|0.5|55|0|5
  The two shots lean past one another and return level through a soft overlap.
  Intensity|0|100|0|200|0.4|%|0|0|
  Direction|0|0|0|360|0.5|deg|0|0|
  Amount|0|100|0|200|0.4|%|0|0|
  Elasticity|0|45|0|100|0.4|%|0|0|
  Softness|0|75|0|100|0.4|%|0|0|
stretchFlow|Stretch Flow|Kinetic|v1|w0|177811200000|0.5|55|0|5
  The image stretches along the direction of travel, then relaxes into the next shot.
  Intensity|0|100|0|200|0.4|%|0|0|
  Direction|0|0|0|360|0.5|deg|0|0|
  Amount|0|100|0|200|0.4|%|0|0|
  Elasticity|0|60|0|100|0.4|%|0|0|
  Softness|0|65|0|100|0.4|%|0|0|
squeezeRelease|Squeeze Release|Kinetic|v1|w0|190512000000|0.5|55|0|5
  The outgoing image compresses along one axis as the incoming image springs open.
  Intensity|0|100|0|200|0.4|%|0|0|
  Direction|0|90|0|360|0.5|deg|0|0|
  Amount|0|100|0|200|0.4|%|0|0|
  Elasticity|0|70|0|100|0.4|%|0|0|
  Softness|0|60|0|100|0.4|%|0|0|
rippleDrift|Ripple Drift|Kinetic|v1|w0|228614400000|0.5|55|0|5
  One broad wave bends the traveling picture and dissipates during the handover.
  Intensity|0|100|0|200|0.4|%|0|0|
  Direction|0|0|0|360|0.5|deg|0|0|
  Amount|0|100|0|200|0.4|%|0|0|
  Elasticity|0|50|0|100|0.4|%|0|0|
  Softness|0|80|0|100|0.4|%|0|0|
lensDrift|Lens Drift|Kinetic|v1|w0|228614400000|0.5|55|0|5
  A gentle lens bend and off-center scale drift carry a smooth directional dissolve.
  Intensity|0|100|0|200|0.4|%|0|0|
  Direction|0|45|0|360|0.5|deg|0|0|
  Amount|0|100|0|200|0.4|%|0|0|
  Elasticity|0|35|0|100|0.4|%|0|0|
  Softness|0|85|0|100|0.4|%|0|0|
cornerLift|Corner Lift|Kinetic|v1|w0|203212800000|0.5|55|0|5
  A corner-led scale and tilt lifts the outgoing shot into an elastic incoming landing.
  Intensity|0|100|0|200|0.4|%|0|0|
  Direction|0|45|0|360|0.5|deg|0|0|
  Amount|0|100|0|200|0.4|%|0|0|
  Elasticity|0|60|0|100|0.4|%|0|0|
  Softness|0|60|0|100|0.4|%|0|0|
ribbonFlow|Ribbon Flow|Kinetic|v1|w0|215913600000|0.5|55|0|5
  Broad bands bend and hand over in a smooth directional cascade.
  Intensity|0|100|0|200|0.4|%|0|0|
  Direction|0|90|0|360|0.5|deg|0|0|
  Amount|0|100|0|200|0.4|%|0|0|
  Elasticity|0|45|0|100|0.4|%|0|0|
  Softness|0|70|0|100|0.4|%|0|0|
focusPull|Focus Pull|Modern|v1|w0|203212800000|0.5|55|0|5
  A short change of focus carries a gentle camera breath into the next shot.
  Intensity|0|100|0|200|0.4|%|0|0|
  Direction|0|25|0|360|0.5|deg|0|0|
  Amount|0|100|0|200|0.4|%|0|0|
  Elasticity|0|45|0|100|0.4|%|0|0|
  Softness|0|70|0|100|0.4|%|0|0|
veilSweep|Veil Sweep|Modern|v1|w0|215913600000|0.5|55|0|5
  A soft curved foreground veil passes over the cut and uncovers the next shot.
  Intensity|0|100|0|200|0.4|%|0|0|
  Direction|0|0|0|360|0.5|deg|0|0|
  Amount|0|100|0|200|0.4|%|0|0|
  Elasticity|0|40|0|100|0.4|%|0|0|
  Softness|0|65|0|100|0.4|%|0|0|
contourFlow|Contour Flow|Modern|v1|w0|241315200000|0.5|55|0|5
  A broad organic contour pours across the frame with a quiet elastic drift.
  Intensity|0|100|0|200|0.4|%|0|0|
  Direction|0|315|0|360|0.5|deg|0|0|
  Amount|0|100|0|200|0.4|%|0|0|
  Elasticity|0|35|0|100|0.4|%|0|0|
  Softness|0|55|0|100|0.4|%|0|0|
frameBloom|Frame Bloom|Modern|v1|w0|241315200000|0.5|55|0|5
  A rounded window opens into the next shot and expands smoothly to fill the frame.
  Intensity|0|100|0|200|0.4|%|0|0|
  Direction|0|45|0|360|0.5|deg|0|0|
  Amount|0|100|0|200|0.4|%|0|0|
  Elasticity|0|45|0|100|0.4|%|0|0|
  Softness|0|50|0|100|0.4|%|0|0|
prismSweep|Prism Sweep|Modern|v1|w0|203212800000|0.5|55|0|5
  A narrow band of glass refracts the picture as it reveals the next shot.
  Intensity|0|100|0|200|0.4|%|0|0|
  Direction|0|0|0|360|0.5|deg|0|0|
  Amount|0|100|0|200|0.4|%|0|0|
  Elasticity|0|35|0|100|0.4|%|0|0|
  Softness|0|55|0|100|0.4|%|0|0|
sliceCascade|Slice Cascade|Modern|v1|w0|228614400000|0.5|55|0|5
  Five aligned picture slices hand over in a measured directional cascade.
  Intensity|0|100|0|200|0.4|%|0|0|
  Direction|0|90|0|360|0.5|deg|0|0|
  Amount|0|100|0|200|0.4|%|0|0|
  Elasticity|0|50|0|100|0.4|%|0|0|
  Softness|0|45|0|100|0.4|%|0|0|
glassSlide|Glass Slide|Photographic|v1|w0|304819200000|0.5|55|0|7
  Rounded photographic plates slide across a defocused image with restrained glass reflections.
  Intensity|0|100|0|200|0.4|%|0|0|
  Softness|0|60|0|100|0.4|%|0|0|
  Texture|0|35|0|100|0.4|%|0|0|
  Glow|0|55|0|100|0.4|%|0|0|
  Travel|0|100|0|200|0.4|%|0|0|
  Roundness|0|100|0|200|0.4|%|0|0|
  Refraction|0|100|0|200|0.4|%|0|0|
glassDissolve|Glass Overlap|Photographic|v1|w0|304819200000|0.5|55|0|7
  Two rounded glass plates overlap through soft focus and a moving reflection.
  Intensity|0|100|0|200|0.4|%|0|0|
  Softness|0|60|0|100|0.4|%|0|0|
  Texture|0|35|0|100|0.4|%|0|0|
  Glow|0|55|0|100|0.4|%|0|0|
  Travel|0|100|0|200|0.4|%|0|0|
  Roundness|0|100|0|200|0.4|%|0|0|
  Refraction|0|100|0|200|0.4|%|0|0|
silverBurn|Silver Burn|Photographic|v1|w0|304819200000|0.5|55|0|7
  The picture turns monochrome as an irregular warm emulsion burn reveals the next scene.
  Intensity|0|100|0|200|0.4|%|0|0|
  Softness|0|60|0|100|0.4|%|0|0|
  Texture|0|35|0|100|0.4|%|0|0|
  Glow|0|55|0|100|0.4|%|0|0|
  Direction|0|0|0|360|0.5|deg|0|0|
  Burn Width|0|100|10|250|0.4|%|0|0|
  Desaturation|0|100|0|100|0.4|%|0|0|
raySweep|Ray Sweep|Photographic|v1|w0|304819200000|0.5|55|0|7
  A moving fan of warm light rays carries the cut across the picture.
  Intensity|0|100|0|200|0.4|%|0|0|
  Softness|0|60|0|100|0.4|%|0|0|
  Texture|0|35|0|100|0.4|%|0|0|
  Glow|0|55|0|100|0.4|%|0|0|
  Ray Spread|0|100|25|250|0.4|%|0|0|
  Ray Length|0|100|10|300|0.4|%|0|0|
  Ray Angle|0|0|-180|180|0.5|deg|0|0|
dvSplice|DV Splice|Archive|v1|w0|165110400000|0.5|55|0|7
  A brief digital tape splice exchanges offset field blocks with restrained chroma loss.
  Intensity|0|100|0|200|0.4|%|0|0|
  Softness|0|60|0|100|0.4|%|0|0|
  Texture|0|30|0|100|0.4|%|0|0|
  Glow|0|25|0|100|0.4|%|0|0|
  Block Size|0|100|10|200|0.4|%|0|0|
  Chroma Loss|0|100|0|200|0.4|%|0|0|
  Block Offset|0|100|0|200|0.4|%|0|0|
tapeHandoff|Tape Handoff|Archive|v1|w0|279417600000|0.5|55|0|7
  A soft tracking band carries one tape image into the next.
  Intensity|0|100|0|200|0.4|%|0|0|
  Softness|0|60|0|100|0.4|%|0|0|
  Texture|0|30|0|100|0.4|%|0|0|
  Glow|0|25|0|100|0.4|%|0|0|
  Tracking Width|0|100|10|200|0.4|%|0|0|
  Tape Slip|0|100|0|200|0.4|%|0|0|
  Color Bleed|0|100|0|200|0.4|%|0|0|
phosphorVeil|Phosphor Veil|Archive|v1|w0|279417600000|0.5|55|0|7
  A fine phosphor raster dissolves through a soft traveling beam.
  Intensity|0|100|0|200|0.4|%|0|0|
  Softness|0|60|0|100|0.4|%|0|0|
  Texture|0|30|0|100|0.4|%|0|0|
  Glow|0|25|0|100|0.4|%|0|0|
  Scanlines|0|100|0|200|0.4|%|0|0|
  Beam Width|0|100|10|200|0.4|%|0|0|
  Phosphor Bloom|0|100|0|200|0.4|%|0|0|
archiveGate|Archive Gate|Archive|v1|w0|279417600000|0.5|55|0|7
  A muted monochrome print passes through a warm, grainy gate exposure.
  Intensity|0|100|0|200|0.4|%|0|0|
  Softness|0|60|0|100|0.4|%|0|0|
  Texture|0|30|0|100|0.4|%|0|0|
  Glow|0|25|0|100|0.4|%|0|0|
  Gate Weave|0|100|0|200|0.4|%|0|0|
  Desaturation|0|100|0|100|0.4|%|0|0|
  Dust|0|100|0|200|0.4|%|0|0|
projectorAdvance|Projector Advance|Archive|v1|w0|254016000000|0.5|55|0|7
  A film gate advances through a soft shutter shadow, with fine dust, weave, and warm edge light.
  Intensity|0|100|0|200|0.4|%|0|0|
  Softness|0|65|0|100|0.4|%|0|0|
  Texture|0|25|0|100|0.4|%|0|0|
  Glow|0|20|0|100|0.4|%|0|0|
  Film Advance|0|100|0|250|0.4|%|0|0|
  Shutter|0|100|0|200|0.4|%|0|0|
  Gate Weave|0|100|0|200|0.4|%|0|0|
paperBurn|Paper Burn|Material Burns|v1|w0|355622400000|0.5|55|0|8
  An irregular paper edge chars away with a faint amber glow and soft drifting embers.
  Intensity|0|100|0|200|0.4|%|0|0|
  Softness|0|70|0|100|0.4|%|0|0|
  Texture|0|45|0|100|0.4|%|0|0|
  Glow|0|28|0|100|0.4|%|0|0|
  Embers|0|18|0|100|0.4|%|0|0|
  Direction|0|0|0|360|0.5|deg|0|0|
  Edge Detail|0|100|10|250|0.4|%|0|0|
  Charring|0|100|0|200|0.4|%|0|0|
filmBurn|Film Burn|Material Burns|v1|w0|355622400000|0.5|55|0|8
  A film emulsion edge opens through muted warm exposure bloom and sparse embers.
  Intensity|0|100|0|200|0.4|%|0|0|
  Softness|0|70|0|100|0.4|%|0|0|
  Texture|0|45|0|100|0.4|%|0|0|
  Glow|0|28|0|100|0.4|%|0|0|
  Embers|0|18|0|100|0.4|%|0|0|
  Direction|0|0|0|360|0.5|deg|0|0|
  Edge Detail|0|100|10|250|0.4|%|0|0|
  Desaturation|0|100|0|100|0.4|%|0|0|
plasticBurn|Plastic Burn|Material Burns|v1|w0|355622400000|0.5|55|0|8
  A translucent plastic edge softens and refracts before melting into the next picture.
  Intensity|0|100|0|200|0.4|%|0|0|
  Softness|0|70|0|100|0.4|%|0|0|
  Texture|0|45|0|100|0.4|%|0|0|
  Glow|0|28|0|100|0.4|%|0|0|
  Embers|0|18|0|100|0.4|%|0|0|
  Direction|0|0|0|360|0.5|deg|0|0|
  Edge Detail|0|100|10|250|0.4|%|0|0|
  Refraction|0|100|0|200|0.4|%|0|0|
)golden";

}  // namespace rmt::project::testing
