// Values of the style tables and the game table of the built-in games.
#include "app/core/styles.hpp"
#include "app/core/platform_names.hpp"

namespace plinkora {

namespace {

// Set 1 (munchora) and set 2 (blipdash) share the prize-tier rows.
ColorSet colorSet(Rgb background, Rgb menu, RgbPair defaultRows) {
    // Components run from 0 to 1. Only the background, the menu and the default rows differ
    // between sets; a change to a tier below reaches all three games.
    ColorSet set;
    set.background = background;
    set.menu = menu;
    set.first = {1, 0.77254902, 0.2549196};
    set.second = {0.5372549, 0.5372549, 0.5372549};
    set.third = {{0.61960784, 0, 0.22352941}, {0.49803922, 0.023529412, 0.19607843}};
    set.fourth = {{0.22352941, 0.70980392, 0.29019608}, {0.55294118, 0.77647059, 0.24705882}};
    set.fifth = {{0.47843137, 0.8, 0.78431373}, {0.59215686, 0.90196078, 0.88627451}};
    set.default_ = defaultRows;
    return set;
}

GameTableEntry gameEntry(const std::string& name, const std::string& campaignID) {
    const std::string folder = "images/plinkora/scene/2_home/";
    return {name, campaignID, folder + name + "_normal@2x.png", folder + name + "_pressed@2x.png"};
}

} // namespace

// Places 1, 2 and 3 stand for munchora, blipdash and orbizoom in each table, the same numbering as
// `indexGame`, so a new game needs an entry at the same place in all of them.
StyleTables makeStyleTables(std::string_view platformName, double viewWidth) {
    StyleTables t;

    // Only this bold face is named differently by platform: hyphenated on Android, with a space
    // elsewhere. The other names set here don't depend on it.
    const std::string rubrikBold = isAndroid(platformName) ? "Rubrik-Bold" : "Rubrik Bold";
    t.tipografia.reg[1] = font::regular;
    t.tipografia.reg[2] = "Rubrik Light";
    t.tipografia.reg[3] = "Rubrik Light";
    t.tipografia.bold[1] = font::bold;
    t.tipografia.bold[2] = rubrikBold;
    t.tipografia.bold[3] = rubrikBold;
    t.tipografia.italic[1] = "Bemio Italic";
    t.tipografia.italic[2] = "Rubrik Bold Italic";
    t.tipografia.italic[3] = "Rubrik Bold Italic";

    t.desface[1] = 0;
    // Three per cent of the view width, so a width of 320 gives 9.6; munchora has 0. The values
    // are worked out once from the width passed in and don't follow a later change.
    t.desface[2] = 0.03 * viewWidth;
    t.desface[3] = 0.03 * viewWidth;

    t.color[1] = colorSet({0.047, 0.44705, 0.729411}, {0.039, 0.533, 0.8745}, {{0.027, 0.34117, 0.56862}, {1, 1, 1}});
    t.color[2] = colorSet({0.0431372549, 0.031372549, 0.1176470588}, {0.23137255, 0.18823529, 0.41568627},
                          {{0.48235294, 0.42352941, 0.74117647}, {1, 1, 1}});
    // The orbizoom skin: a deep space blue with teal bars, prize tiers as the other sets.
    t.color[3] = colorSet({0.0235294118, 0.0549019608, 0.1294117647}, {0.0666666667, 0.3490196078, 0.4588235294},
                          {{0.1137254902, 0.4392156863, 0.5411764706}, {1, 1, 1}});

    // This table starts at 0, unlike the others: the texts at place 0 belong to no single game,
    // and places 1 to 3 follow the games. Each entry holds five texts.
    t.legend[0].load = {"Pensando en juegos nuevos...", "Diseñando los juegos...", "Programando los juegos...",
                        "Espera, ¡los vamos a probar!...", "¡Listo, ya puedes jugar!"};
    t.legend[1].load = {"Buscando ingredientes...", "Mezclando los ingredientes...", "Preparando la masa...",
                        "Horneando galletas", "Listas para comer..."};
    t.legend[2].load = {"Pintando puntos naranjas...", "Arreglando puntos rojos...", "Puliendo puntos azules...",
                        "Haciendo el punto morado", "¡Listo, ya puedes jugar!..."};
    t.legend[3].load = {"Encendiendo motores...", "Trazando la ruta...", "Esquivando asteroides...",
                        "Cargando los escudos", "¡Listo, ya puedes despegar!..."};

    for (int i = 1; i <= 3; ++i)
        t.brand[i].campaignName = "Práctica";

    // The campaign id is text and one less than the place: munchora sits at place 1 with id "0".
    // The two numbers can't be swapped for each other.
    t.game[1] = gameEntry("munchora", "0");
    t.game[2] = gameEntry("blipdash", "1");
    t.game[3] = gameEntry("orbizoom", "2");
    return t;
}

} // namespace plinkora
