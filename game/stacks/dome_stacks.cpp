/*
 * Defines the setup of each of the five dome stacks: its stack name, two numbers, the slider and
 * track bitmaps, its combination variable, and the names FMDStack matches against incoming
 * commands, the last two being the flashing button's bitmaps.
 */
#include "dome_stacks.h"

namespace game {

// The null first name never matches, because Matches rejects a null command. For this stack, the
// slider pictures are therefore loaded and the sliders reset by the first press on a slider,
// through SliderMouseDown.
const DomeStackSetup kJungleDome{"jstak",
                                 7,
                                 10,
                                 "jsliders.190",
                                 "jsliderbg.190",
                                 "jCombo",
                                 {nullptr, "xjdome25_slidermd", "xjdome25_slidermw", "xjdome25_resetsliders",
                                  "xjIsland3500_DomeCheck", "xjScpBtn", "jScpBtn1", "jScpBtn2"}};
const DomeStackSetup kGardenDome{
    "gstak",
    6,
    11,
    "gsliders.190",
    "gsliderbg.190",
    "gCombo",
    {"xgisland25_opencard", "xgisland25_slidermd", "xgisland25_slidermw", "xgisland25_resetsliders",
     "xgisland1490_domecheck", "xgScpBtn", "gScpBtn1", "gScpBtn2"}};
const DomeStackSetup kBookDome{"bstak",
                               5,
                               9,
                               "bSliders.190",
                               "bSliderBG.190",
                               "bCombo",
                               {"xbisland190_opencard", "xbIsland190_SliderMD", "xbIsland190_SliderMW",
                                "xbIsland190_ResetSliders", "xbIsland_DomeCheck", "xbScpBtn", "bScpBtn1", "bScpBtn2"}};
const DomeStackSetup kTempleDome{
    "tstak",
    4,
    24,
    "tsliders.190",
    "tsliderbg.190",
    "tCombo",
    {"xtisland5056_opencard", "xtisland5056_slidermd", "xtisland5056_slidermw", "xtisland5056_resetsliders",
     "xtisland4990_domecheck", "xtScpBtn", "tScpBtn1", "tScpBtn2"}};
// Only the stack name pstak makes MoveSlider use the -198 horizontal offset; every other stack
// uses -200.
const DomeStackSetup kPrisonDome{
    "pstak",
    2,
    14,
    "psliders.25",
    "psliderbg.25",
    "pCombo",
    {"xpisland25_opencard", "xpisland25_slidermd", "xpisland25_slidermw", "xpisland25_resetsliders",
     "xpisland290_domecheck", "xpScpBtn", "pScpBtn1", "pScpBtn2"}};

}  // namespace game
