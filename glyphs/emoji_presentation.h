#pragma once
// Unicode's Emoji_Presentation property: the characters that show as emoji (a colour
// picture) by default, unless a text presentation selector (U+FE0E) follows them.
// Characters that are emoji only with U+FE0F after them ('☺', '©', the digits) are not.

// True for a character whose default presentation is emoji.
bool HasEmojiPresentation(char32_t c);

// The characters that only join or dress emoji into sequences: the zero width joiner,
// the emoji presentation selector, the keycap and the tag characters of flags.
bool IsEmojiSequencePart(char32_t c);
