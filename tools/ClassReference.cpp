#include "tools/ClassReference.h"

#include <set>

namespace gwpack {
namespace {

// Table cells hold no line breaks and no bare column separators.
std::string Cell(const std::string& text) {
    std::string cell;
    for (char c : text) {
        if (c == '|') {
            cell += "\\|";
        } else if (c == '\n') {
            cell += ' ';
        } else {
            cell += c;
        }
    }
    return cell.empty() ? " " : cell;
}

}  // namespace

std::string ClassReferenceMarkdown(const ClassCatalogue& catalogue, const std::vector<ReferenceGroup>& groups) {
    using reference_detail::LinkTo;
    std::string page;
    page +=
        "# Scene classes\n"
        "\n"
        "Every class a scene description can name, with every field of its field list. This page is made by\n"
        "`gwpack --reference docs/classes.md` from the same field lists the packer reads descriptions with;\n"
        "do not edit it by hand (the packer's tests fail when it differs from a freshly made one).\n"
        "\n"
        "Each class opens with its name in plain words, its family and what it does, with a picture of its\n"
        "family from the gallery; the Maker shows the same words.\n"
        "\n"
        "- **Field**: the name in the description. `Base.Name` is a field of the base class `Base` that the\n"
        "  class hides with a field of its own name: write it inside an object named after the base,\n"
        "  `\"Base\": {\"Name\": ...}`. Fields of base classes otherwise sit beside the class's own.\n"
        "- **Label** and **What it does**: the field in plain words, as the Maker shows it.\n"
        "- **Kind** and **Accepts**: what the packer takes for the field, with the unit a number is stored in\n"
        "  (the Maker shows hundredths of a second and milliseconds as seconds).\n"
        "- **Default**: the value the field keeps when the description leaves it out.\n"
        "- **Declared by** and **Since**: the class whose list holds the field, and the stored version of that\n"
        "  class from which on documents carry it (blank: every version).\n"
        "\n"
        "## Contents\n"
        "\n";
    std::vector<std::string> order;
    std::set<std::string> listed;
    for (const ReferenceGroup& group : groups) {
        std::string links;
        for (const std::string& name : group.classes) {
            if (!catalogue.Contains(name) || listed.count(name)) continue;
            listed.insert(name);
            order.push_back(name);
            links += (links.empty() ? "" : ", ") + LinkTo(name);
        }
        if (links.empty()) continue;
        page += "- " + group.title + (group.position.empty() ? "" : " (" + group.position + ")") + ": " + links + "\n";
    }
    for (const std::string& name : order) {
        const ClassReferenceEntry& entry = catalogue.Entries().at(name);
        page += "\n## " + name + "\n\n";
        if (const gw::ClassWords* words = entry.words) {
            page += std::string("**") + words->label + "** (" + gw::FamilyName(words->family) + "): " +
                    words->description + "\n\n";
            if (*words->gallery) page += std::string("![") + words->label + "](gallery/" + words->gallery + ")\n\n";
        }
        page += "Stored version " + std::to_string(entry.version) + ".\n\n";
        if (entry.fields.empty()) {
            page += "No fields.\n";
            continue;
        }
        page += "| Field | Label | What it does | Kind | Accepts | Default | Declared by | Since |\n";
        page += "|---|---|---|---|---|---|---|---|\n";
        for (const FieldReference& field : entry.fields) {
            const std::string unit = gw::StoredUnitName(field.unit);
            const std::string kind = unit.empty() ? field.kind : field.kind + ", " + unit;
            // The Maker offers the same choices in its drop-down.
            std::string help = field.help;
            if (!field.choices.empty()) {
                help += " Choices:";
                for (size_t i = 0; i < field.choices.size(); ++i) {
                    help += std::string(i ? "," : "") + " " + std::to_string(field.choices[i].value) + " " + field.choices[i].label;
                }
                help += ".";
            }
            page += "| " + Cell("`" + field.name + "`") + " | " + Cell(field.label) + " | " + Cell(help) + " | " +
                    Cell(kind) + " | " + Cell(field.range) + " | " + Cell(field.defaultValue) + " | " +
                    Cell(field.declaredBy) + " | " + Cell(field.since > 0 ? std::to_string(field.since) : "") + " |\n";
        }
    }
    return page;
}

}  // namespace gwpack
