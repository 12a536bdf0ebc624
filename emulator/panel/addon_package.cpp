// Reads the components of an add-on.xml; only Gauges components matter to
// the panel's gauges.
#include "emulator/panel/addon_package.h"

#include "emulator/files/file_text.h"
#include "emulator/panel/gauge_locator.h"
#include "emulator/text/text_encoding.h"
#include "emulator/panel/xml_document.h"

namespace {

// A <Path> resolved against the add-on.xml's folder; a relative one's '\'
// made '/', which Windows takes alike and other systems need.
std::string ResolvedPath(const std::string& addonPath, const std::string& written) {
    // An absolute path is kept exactly as written, backslashes included; only a relative one has
    // its '\' turned into '/' and is then joined to the folder holding the add-on.xml. For
    // example, "Gauges\Lamp" becomes "Gauges/Lamp" before it is joined.
    if (IsAbsolutePath(written)) return written;
    return JoinPath(FolderOf(addonPath), WithSlashes(written));
}

}  // namespace

AddonPackage ReadAddonPackage(const std::string& content, const std::string& path) {
    AddonPackage package;
    package.path = path;
    // Each parser problem is copied with the add-on.xml's path and the parser's line, and reading
    // goes on over whatever elements were parsed, so a damaged file still yields the components it
    // could read.
    const XmlDocument doc = ParseXml(content);
    for (const XmlProblem& problem : doc.problems) {
        package.problems.push_back({{path, problem.line}, problem.message});
    }
    bool rootSeen = false;
    // Element 0 is taken as the document node, and only its direct children are tested for the
    // root, with case ignored.
    for (const std::size_t child : doc.elements[0].children) {
        if (EqualsIgnoringCase(doc.elements[child].name, "SimBase.Document")) rootSeen = true;
    }
    // The missing-root problem is added only when the XML parsed without problems, so a broken
    // file does not get a second complaint that follows from the first; the components are read
    // either way.
    if (!rootSeen && doc.problems.empty()) {
        package.problems.push_back({{path, 1}, "no <SimBase.Document> root: not an add-on.xml"});
    }
    // The flat list of every element is walked, not just the root's children, so an AddOn.Name or
    // AddOn.Component at any depth counts, and a later AddOn.Name overwrites an earlier one.
    for (const XmlElement& element : doc.elements) {
        if (EqualsIgnoringCase(element.name, "AddOn.Name")) {
            package.name = std::string(TrimBlanks(element.text));
        }
        if (!EqualsIgnoringCase(element.name, "AddOn.Component")) continue;
        std::string category;
        // The line starts as the component's own, so a component with no <Category> is reported at
        // the component element.
        int categoryLine = element.line;
        const XmlElement* pathElement = nullptr;
        // Only direct children are looked at; when a component repeats <Category> or <Path>, the
        // last one wins.
        for (const std::size_t child : element.children) {
            const XmlElement& field = doc.elements[child];
            if (EqualsIgnoringCase(field.name, "Category")) {
                category = std::string(TrimBlanks(field.text));
                categoryLine = field.line;
            }
            if (EqualsIgnoringCase(field.name, "Path")) pathElement = &field;
        }
        // A component with no <Category> keeps an empty category, which is not "Gauges" in any
        // case, so it is listed among the other components.
        if (!EqualsIgnoringCase(category, "Gauges")) {
            AddonOtherComponent other;
            other.where = {path, categoryLine};
            other.category = category;
            if (pathElement != nullptr && !TrimBlanks(pathElement->text).empty())
                other.resolved = ResolvedPath(path, std::string(TrimBlanks(pathElement->text)));
            package.otherComponents.push_back(std::move(other));
            continue;
        }
        // A Gauges component whose <Path> is missing or blank adds a problem at the component's
        // line and contributes no folder.
        if (pathElement == nullptr || TrimBlanks(pathElement->text).empty()) {
            package.problems.push_back({{path, element.line}, "a Gauges component without a <Path>"});
            continue;
        }
        AddonGaugeFolder folder;
        folder.where = {path, pathElement->line};
        folder.written = std::string(TrimBlanks(pathElement->text));
        folder.resolved = ResolvedPath(path, folder.written);
        package.gaugeFolders.push_back(std::move(folder));
    }
    return package;
}
