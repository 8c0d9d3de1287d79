// Writes the sample package's message file: one STR# resource, id 0, with
// the update messages in English, French and German, and a resource map.
//
//   make_sample_strings OUTPUT
#include <cstdio>
#include <string>
#include <vector>

#include "strings/iff/testing/iff_image.h"
#include "strings/iff/testing/str_data.h"

namespace {

// One language's texts, which main turns into one entry per message.
struct Language {
  // Written as the language byte of each entry: 1, 3 and 4 for English, French and German.
  uint8_t code;
  // The position is the message number, so a text must be added or removed at the same place in
  // every language.
  std::vector<std::string> messages;  // message 1 first
};

// Texts in the Windows ANSI code page (1252).
const Language kLanguages[] = {
    {1,
     {"Game Update",
      "Update",
      "This will update your game. Continue?",
      "Update Error",
      "%s was not found.",
      "A file of the game cannot be changed. Please close the game and try "
      "again.",
      "The game or a value that the update needs was not found.",
      "The update is complete.",
      "This update is not for the language of your game.",
      "This update is not for the version of your game."}},
    {3,
     {"Mise \xE0 jour du jeu",
      "Mise \xE0 jour",
      "Votre jeu va \xEAtre mis \xE0 jour. Continuer ?",
      "Erreur de mise \xE0 jour",
      "%s est introuvable.",
      "Un fichier du jeu ne peut pas \xEAtre modifi\xE9. Fermez le jeu et "
      "r\xE9" "essayez.",
      "Le jeu ou une valeur n\xE9" "cessaire \xE0 la mise \xE0 jour est "
      "introuvable.",
      "La mise \xE0 jour est termin\xE9" "e.",
      "Cette mise \xE0 jour ne convient pas \xE0 la langue de votre jeu.",
      "Cette mise \xE0 jour ne convient pas \xE0 la version de votre jeu."}},
    {4,
     {"Spielaktualisierung",
      "Aktualisierung",
      "Ihr Spiel wird jetzt aktualisiert. Fortfahren?",
      "Fehler bei der Aktualisierung",
      "%s wurde nicht gefunden.",
      "Eine Datei des Spiels kann nicht ge\xE4ndert werden. Bitte beenden "
      "Sie das Spiel und versuchen Sie es erneut.",
      "Das Spiel oder ein f\xFCr die Aktualisierung n\xF6tiger Wert wurde "
      "nicht gefunden.",
      "Die Aktualisierung ist abgeschlossen.",
      "Diese Aktualisierung passt nicht zur Sprache Ihres Spiels.",
      "Diese Aktualisierung passt nicht zur Version Ihres Spiels."}},
};

}  // namespace

int main(int argc, char** argv) {
  // Exit code 2 means a wrong call and 1 a file that could not be written.
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample_strings OUTPUT\n");
    return 2;
  }
  std::vector<iff_testing::LanguageEntry> entries;
  // Entries are grouped by language, not by message: ten for code 1, then ten for code 3 and ten
  // for code 4, 30 in all.
  for (const Language& language : kLanguages) {
    for (size_t i = 0; i < language.messages.size(); ++i) {
      // The comment carries the number counted from 1, so index 0 is labelled "message 1" in each
      // language.
      entries.push_back({language.code, language.messages[i],
                         "message " + std::to_string(i + 1)});
    }
  }
  iff_testing::IffImage image;
  // StrLanguages writes little-endian by default, and the flag 0x0010 goes with that order; the
  // two have to change together.
  image.Add("STR#", 0, iff_testing::StrLanguages(entries), 0x0010,
            "Update messages");
  // The map comes last because it lists just the resources added before it. This call also sets
  // the map offset in the file header, which stays 0 without it.
  image.AddMap();
  if (!image.WriteFile(argv[1])) {
    std::fprintf(stderr, "make_sample_strings: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
