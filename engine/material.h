// MATERIAL: a named surface faces are drawn with: a flat colour ("r g b.RGB"),
// a run-length sprite table (".SHP") or an image decoded on demand into a
// slot of the TEXTURE_CACHE of its size. Materials are shared and counted.
#ifndef ENGINE_MATERIAL_H
#define ENGINE_MATERIAL_H

#include <cstddef>
#include <cstdint>

struct PSPACE;
struct TEXTURE_CACHE;
struct TextureSlot;
struct ViewFace;
struct MATERIAL;
struct GifScratch;

enum : uint32_t {
    MATERIAL_KIND_COLOUR = 0x84,
    MATERIAL_KIND_IMAGE = 0xE8,
    MATERIAL_KIND_SPRITES = 0x4000,
    MATERIAL_KIND_TRANSPARENT = 0x4000,  // second face list, texel 255 left alone
};

enum { MATERIAL_NAME_BYTES = 96, MATERIAL_GIF_SCRATCH_BYTES = 20526 };

// One block shared by all materials, overwritten by every callback.
struct TextureInfo {
    uint8_t* texels;     // a colour material: the address of its palette index
    uint32_t* columns;   // null for power-of-two sizes
    uint32_t* rows;
    int32_t width;
    int32_t height;
};

typedef TextureInfo* (*MaterialTextureCallback)(MATERIAL* material, ViewFace* face);

struct MATERIAL {
    PSPACE* owner;
    char name[MATERIAL_NAME_BYTES];   // at most 95 characters, upper case after load
    int32_t references;
    uint32_t kind;                    // face flags ORed into every face drawn with it
    uint8_t red, green, blue;
    uint8_t paletteIndex;             // colour, or the texture's average colour
    uint8_t* fileImage;               // image and sprite-table materials, or null
    MaterialTextureCallback textureInfo;
    TEXTURE_CACHE* cache;
    TextureSlot* slot;
    MATERIAL* next;
    uint32_t fileBytes;               // length of fileImage
    int32_t averageDone;              // paletteIndex holds the computed average
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(MATERIAL, references) == 100, "material name is 96 bytes");
static_assert(offsetof(MATERIAL, fileImage) == 112, "material colour bytes");
static_assert(offsetof(MATERIAL, next) == 128, "material list link");
#endif

// The shared GIF decoding buffer, made at the first GIF load and kept for
// the life of the program.
extern GifScratch* MaterialGifScratch;

// Names are at most 95 characters and at least 3; colour names must carry
// three readable decimal numbers before ".RGB". Null, with the PSPACE error
// text, on any failure.
MATERIAL* MATERIAL_load(PSPACE* pspace, const char* name);
// Copies at most 95 characters of the name, always terminated.
MATERIAL* MATERIAL_construct(PSPACE* pspace, const char* name);
void MATERIAL_release(MATERIAL* material);
void MATERIAL_destroy(MATERIAL* material);
uint8_t* MATERIAL_load_file(MATERIAL* material);
void MATERIAL_free_file(MATERIAL* material);
MATERIAL* MATERIAL_find(MATERIAL* head, const char* name);
// Decodes the image into the material's slot; a file that cannot be read
// changes nothing.
void MATERIAL_decode(MATERIAL* material);
// Takes a slot when it has none (growing an empty cache by one), decodes,
// and computes the average colour and the transparency bit.
void MATERIAL_refresh(MATERIAL* material);
TextureInfo* MATERIAL_texture_info(MATERIAL* material, ViewFace* face);
void MATERIAL_set_slot(MATERIAL* material, TextureSlot* slot);

#endif
