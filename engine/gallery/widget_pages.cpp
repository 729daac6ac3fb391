// Gallery pages of the widgets: each shows a widget in its normal and pressed states (the
// pressed ones are held down by touches of their own) and the native UI.
// Registered with the gallery's page registry.
#include "gallery_pages.hpp"

#include "engine/widgets/button.hpp"
#include "engine/widgets/picker_wheel.hpp"
#include "engine/widgets/scroll_view.hpp"
#include "engine/widgets/spinner.hpp"
#include "engine/widgets/switch.hpp"
#include "engine/widgets/system_ui.hpp"
#include "engine/widgets/table_view.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;
using namespace engine;

namespace {

// Builds five demonstration pages of the engine's widgets, each laid out with fixed coordinates in
// a view that the gallery passes in. The static registrations at the end hand the builders over,
// through small adapters where a builder's signature differs from the gallery's. Two pages first
// put picture files in the engine's resource folder, because their widgets look there for art.
// Pages that use the native UI return it as page state, so it lives as long as the gallery holds
// that state; the others return an empty state.
TextPtr caption(Engine& e, Group* g, const std::string& s, float x, float y, float size = 11) {
    auto t = e.addText(g, {s, "ProximaNova-Regular", size}, x, y);
    t->setFill(0.8f, 0.8f, 0.8f);
    return t;
}

// Holds a widget down with a touch of its own, so that the page shows its pressed look.
void holdDown(Engine& e, float x, float y) {
    // The counter is shared by all calls, so every held touch gets an id of its own, and starting
    // at 100 keeps clear of the mouse, which is touch 0. No ended phase is sent here, so the
    // widget stays down.
    static int nextId = 100;
    e.injectTouch(TouchPhase::began, x, y, nextId++);
}

// The art engineer's skin and spinner, when the build's resources are beside the gallery.
void borrowArt(Engine& e) {
    // SDL allocates this string, so it is released with SDL_free once the path has been copied
    // from it. It can be null, and then nothing is borrowed.
    char* base = SDL_GetBasePath();
    if (!base) return;
    const fs::path built = fs::path(base) / ".." / "resources";
    SDL_free(base);
    std::error_code ec;
    for (const char* f : {"widget-pickerwheel-standard.png", "widget-spinner.png", "widget-spinner@2x.png"}) {
        // A file already in the resource folder is left as it is. Errors go into ec and are
        // ignored, so a failed copy just leaves that picture absent.
        if (fs::exists(built / f, ec) && !fs::exists(e.config().resourceDir / f, ec))
            fs::copy_file(built / f, e.config().resourceDir / f, ec);
    }
}

void writeButtonArt(Engine& e) {
    auto write = [&](const char* name, Uint32 top, Uint32 bottom) {
        // Existing files are kept, so a change to the colours below shows only after the old PNG
        // is deleted.
        const fs::path p = e.config().resourceDir / name;
        if (fs::exists(p)) return;
        // 240 x 80 pixels is twice the 120 x 40 units the picture button is given, matching the
        // @2x in the names.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 240, 80, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!s) return;
        for (int y = 0; y < 80; ++y) {
            // The pitch counts bytes and may include padding, so the row offset is added to a byte
            // pointer before the cast to 32-bit pixels.
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < 240; ++x) {
                // A white border 4 pixels wide: columns 0-3 and 236-239, rows 0-3 and 76-79.
                // Inside it the colour changes at row 40, half way down.
                const bool edge = x < 4 || y < 4 || x >= 236 || y >= 76;
                row[x] = edge ? 0xffffffffu : (y < 40 ? top : bottom);
            }
        }
        IMG_SavePNG(s, p.c_str());
        SDL_FreeSurface(s);
    };
    write("btn_play_normal@2x.png", 0xff2a9d4au, 0xff1f7a39u);
    write("btn_play_pressed@2x.png", 0xff17602cu, 0xff0f4a21u);
}

void pageButtons(Engine& e, Group* g) {
    // Must come before the buttons are added, since the picture rows name these files.
    writeButtonArt(e);
    caption(e, g, "Buttons and switches", 160, 20, 18);
    caption(e, g, "normal", 90, 48);
    caption(e, g, "pressed", 230, 48);
    struct Row {
        const char* what;
        ButtonOptions o;
    };
    ButtonOptions shape;
    shape.width = 120;
    shape.height = 40;
    shape.label = "REINTENTAR";
    shape.labelColorDefault = {0.1f, 0.2f, 0.5f, 1};
    shape.labelColorOver = {1, 1, 1, 1};
    shape.fillOver = {0.2f, 0.35f, 0.7f, 1};
    ButtonOptions picture;
    picture.defaultFile = "btn_play_normal@2x.png";
    picture.overFile = "btn_play_pressed@2x.png";
    picture.width = 120;
    picture.height = 40;
    picture.label = "¡Jugar!";
    picture.labelColorDefault = picture.labelColorOver = {1, 1, 1, 1};
    ButtonOptions circle;
    circle.shape = ButtonShape::circle;
    circle.width = circle.height = 44;
    circle.label = "X";
    circle.strokeWidth = 2;
    // Copied after picture is complete, so it takes over both files, the size and the label
    // colours; only the label differs.
    ButtonOptions tinted = picture;
    tinted.label = "usado";
    const Row rows[] = {{"shape with label", shape},
                        {"pictures", picture},
                        {"circle, stroke", circle},
                        {"tinted grey, disabled", tinted}};
    // Rows are 72 apart, at 85, 157, 229 and 301, which leaves y at 373 for the checkboxes and 437
    // for the radios.
    float y = 85;
    for (const auto& r : rows) {
        auto a = addButton(e, g, r.o, 90, y);
        auto b = addButton(e, g, r.o, 230, y);
        // The caption text selects the disabled look, so rewording "tinted" in the table would
        // turn this row into a normal and pressed pair.
        if (std::string(r.what).find("tinted") != std::string::npos) {
            for (const auto& x : {a, b}) {
                x->setFillTint({0.5f, 0.5f, 0.5f, 1});
                x->setEnabled(false);
            }
        } else {
            // Sent after the button exists and at its own position, so the touch lands on the
            // right-hand copy.
            holdDown(e, 230, y);
        }
        caption(e, g, r.what, 160, y + 30, 10);
        y += 72;
    }
    SwitchOptions check;
    check.style = SwitchStyle::checkbox;
    addSwitch(e, g, check, 90, y);
    check.initialSwitchState = true;
    addSwitch(e, g, check, 230, y);
    caption(e, g, "checkbox off / on", 160, y + 28, 10);
    y += 64;
    // The radios get a group of their own, apart from the checkboxes; the first starts on and the
    // other two off.
    auto radios = addGroup(g);
    SwitchOptions radio;
    radio.style = SwitchStyle::radio;
    radio.initialSwitchState = true;
    addSwitch(e, radios.get(), radio, 90, y);
    radio.initialSwitchState = false;
    addSwitch(e, radios.get(), radio, 160, y);
    addSwitch(e, radios.get(), radio, 230, y);
    caption(e, g, "radio group: one on", 160, y + 28, 10);
}

void pagePickers(Engine& e, Group* g) {
    // Runs before the wheels and spinners are created so that they can find the copied pictures.
    borrowArt(e);
    caption(e, g, "Picker wheels and spinner", 160, 14, 16);
    std::vector<std::string> days, years;
    for (int i = 1; i <= 31; ++i)
        days.push_back(std::to_string(i));
    for (int i = 1970; i <= 2017; ++i)
        years.push_back(std::to_string(i));
    PickerWheelOptions date;
    date.top = 30;
    date.columns = {
        {{"Enero", "Febrero", "Marzo", "Abril", "Mayo", "Junio", "Julio", "Agosto", "Sep", "Oct", "Nov", "Dec"},
         4,
         130,
         TextAlign::left},
        {days, 30, 80, TextAlign::center},
        {years, 21, 0, TextAlign::right}};
    auto p = addPickerWheel(e, g, date);
    caption(e, g, p->usesSkin() ? "three columns, skin picture" : "three columns (no skin picture: drawn)", 160,
            30 + PickerWheel::kHeight + 10, 10);
    // Starts as a copy of the date wheel; only the position, skin and columns are replaced.
    PickerWheelOptions country = date;
    country.top = 30 + PickerWheel::kHeight + 22;
    country.skin = "";
    country.columns = {{{"Argentina", "Bolivia", "Chile", "Colombia", "Costa Rica", "Ecuador", "México", "Perú"}, 7}};
    addPickerWheel(e, g, country);
    caption(e, g, "one column, drawn; start row 7", 160, country.top + PickerWheel::kHeight + 8, 10);
    // Centred on y 540 and 48 high, it spans 516 to 564, behind both spinners and their caption at
    // 559.
    auto dark = addRect(g, 160, 540, 320, 48);
    dark->setFill(0.03f, 0.26f, 0.46f);
    auto s = addSpinner(e, g, {}, 110, 536);
    s->setScale(0.45f, 0.45f);
    s->start();
    // Never started, to show the stopped look beside the running one.
    auto still = addSpinner(e, g, {}, 210, 536);
    still->setScale(0.45f, 0.45f);
    caption(e, g, "running / stopped", 160, 559, 9);
}

void pageLists(Engine& e, Group* g) {
    caption(e, g, "List of rows and scrolling area", 160, 20, 16);
    TableViewOptions o;
    o.top = 40;
    o.height = 250;
    o.background = Color{0.05f, 0.1f, 0.2f, 1};
    // The callback holds the engine by reference, so the engine must outlive the list. Texts go
    // into the row's own view, with y measured inside the row: 18 for a height of 36.
    o.onRowRender = [&e](const TableRowRender& r) {
        auto n = e.addText(r.view, {std::to_string(r.index), "ProximaNova-Bold", 14}, 24, r.height / 2);
        n->setFill(1, 1, 1);
        auto name =
            e.addText(r.view, {"Jugador " + std::to_string(r.index), "ProximaNova-Regular", 14}, 120, r.height / 2);
        name->setFill(1, 1, 1);
        // Scores fall by 37 a row: index 1 shows 9963 and index 100 shows 6300.
        auto score =
            e.addText(r.view, {std::to_string(10000 - r.index * 37), "ProximaNova-Regular", 14}, 270, r.height / 2);
        score->setFill(1, 1, 1);
    };
    auto list = addTableView(e, g, o);
    const Color tiers[] = {{0.95f, 0.75f, 0.1f, 1}, {0.7f, 0.7f, 0.75f, 1}, {0.75f, 0.45f, 0.2f, 1}};
    for (int i = 1; i <= 100; ++i) {
        TableRowOptions r;
        r.height = 36;
        // The test on i keeps the tier lookup within its three entries. Later rows alternate by
        // alpha: row 4 is fully transparent, row 5 has 0.7.
        r.rowColor = i <= 3 ? tiers[i - 1] : Color{0.2f, 0.4f, 0.7f, i % 2 ? 0.7f : 0.0f};
        r.lineColor = Color{0, 0, 0, 0};
        list->insertRow(r);
    }
    // The count is read once, after all the inserts, so the caption does not follow later
    // scrolling.
    caption(e, g, "100 rows, built as they come into view: " + std::to_string(list->builtRowCount()) + " built", 160,
            300, 10);
    ScrollerConfig cfg;
    cfg.top = 320;
    cfg.left = 20;
    cfg.width = 280;
    cfg.height = 200;
    // The content is larger than the 280 x 200 window in both directions, leaving 560 and 400
    // units to scroll.
    cfg.scrollWidth = 840;
    cfg.scrollHeight = 600;
    cfg.horizontal = true;
    cfg.background = Color{0.15f, 0.15f, 0.18f, 1};
    auto area = addScrollView(e, g, cfg);
    for (int i = 0; i < 12; ++i) {
        for (int j = 0; j < 6; ++j) {
            // Tiles are children of the content group, so they move with it. The last column is
            // centred at 810 and ends at 840, exactly the scroll width; the last row ends at 580
            // of 600.
            auto tile = addRoundedRect(&area->content(), 40.0f + i * 70, 40.0f + j * 100, 60, 80, 8);
            tile->setFill(0.2f + 0.05f * i, 0.5f, 0.9f - 0.1f * j);
        }
    }
    area->scrollToPosition(-120.0f, -60.0f);
    caption(e, g, "scrolling area, both ways, clipped (scrolled to -120, -60)", 160, 535, 10);
}

// The page's native UI and the scope its alerts belong to (ended first).
struct AlertPage {
    explicit AlertPage(Engine& e) : ui(e) {}
    SystemUi ui;
    // Members are destroyed in reverse order of declaration, so this scope ends while ui still
    // exists. Keep it below ui.
    Scope alerts;
};

gallery::PageState pageAlert(gallery::PageContext& c) {
    Engine& e = c.engine;
    Group* g = &c.view;
    // Returned as the page state, this keeps both the native UI and the alerts' scope alive after
    // the function ends.
    auto page = std::make_shared<AlertPage>(e);
    SystemUi* ui = &page->ui;
    caption(e, g, "Alert over the activity indicator", 160, 20, 16);
    ButtonOptions b;
    b.width = 200;
    b.height = 40;
    b.label = "beneath: takes no touch";
    addButton(e, g, b, 160, 440);
    // Switched on before the alerts are shown; the code below takes the layer's first child to be
    // the indicator, so this order matters.
    ui->setActivityIndicator(true);
    ui->showAlert(
        "¡Aviso Importante!",
        "¿Estás seguro de que tu información es correcta? De otra forma no podrías participar por los premios.",
        {"Editar", "¡Jugar!"}, {}, page->alerts);
    ui->showAlert("Error", "queued behind the first", {"OK"}, {}, page->alerts);
    // Both sit in the middle of the screen; the indicator is moved up so that it shows.
    if (auto indicator = ui->layer().child(0)) indicator->setY(-170);
    return page;
}

std::shared_ptr<SystemUi> pageTextFields(Engine& e, Group* g) {
    auto ui = std::make_shared<SystemUi>(e);
    caption(e, g, "Text fields", 160, 20, 16);
    struct Field {
        const char* what;
        std::string placeholder, text;
        bool secure;
    };
    const Field fields[] = {{"placeholder", "  Correo electronico", "", false},
                            {"text", "  Nombre", "Peña", false},
                            {"masked", "Contraseña", "secreto", true}};
    float y = 70;
    for (const auto& f : fields) {
        TextFieldOptions o;
        o.width = 240;
        o.height = 32;
        o.fontSize = 16;
        o.placeholder = f.placeholder;
        o.text = f.text;
        o.isSecure = f.secure;
        addTextField(*ui, g, o, 160, y);
        caption(e, g, f.what, 160, y + 24, 10);
        y += 64;
    }
    // Fresh options, so the masked field's secure flag and placeholder do not carry over. The loop
    // has left y at 262.
    TextFieldOptions o;
    o.width = 240;
    o.height = 32;
    o.fontSize = 16;
    o.text = "El ";
    auto composing = addTextField(*ui, g, o, 160, y);
    // The field takes the focus before the composition is set, as it would when a player types.
    ui->setKeyboardFocus(composing);
    composing->setComposition("cañon", 4);
    caption(e, g, "focused, the IME composing \"cañon\": underlined, not yet text", 160, y + 24, 10);
    return ui;
}

// Adapts a page that keeps nothing beyond its view: the builder returns an empty state.
gallery::PageBuilder drawn(void (*page)(Engine&, Group*)) {
    return [page](gallery::PageContext& c) {
        page(c.engine, &c.view);
        return gallery::PageState{};
    };
}
// Adapts a page with native UI: its shared pointer becomes the page state, which keeps the
// SystemUi alive.
gallery::PageBuilder withUi(std::shared_ptr<SystemUi> (*page)(Engine&, Group*)) {
    return [page](gallery::PageContext& c) { return gallery::PageState(page(c.engine, &c.view)); };
}

// These objects register during static initialisation, before any engine is needed; the builders
// run later, when given a page context.
const gallery::GalleryPageRegistration kButtons{"buttons and switches", drawn(pageButtons), 30};
const gallery::GalleryPageRegistration kPickers{"picker wheels and spinner", drawn(pagePickers), 31};
const gallery::GalleryPageRegistration kLists{"list and scrolling area", drawn(pageLists), 32};
// pageAlert already takes a PageContext and returns a PageState, so it needs no adapter.
const gallery::GalleryPageRegistration kAlert{"alert over the activity indicator", pageAlert, 33};
const gallery::GalleryPageRegistration kFields{"text fields", withUi(pageTextFields), 34};

} // namespace
