#pragma once
#include <windows.h>
#include <d3d9.h>
#include <d3dx9core.h>

#include <cstdint>
#include <vector>

// Vertex and mesh helpers that need no utility library.

// Bytes of one vertex in a flexible vertex format (0 for a format that is not one).
UINT FvfVertexSize(DWORD fvf);

// The smallest sphere about the positions' average that holds them all: the average and the
// largest distance from it. Positions are three floats at the start of every `stride` bytes.
// False (nothing written) for no positions or a stride shorter than a position.
bool BoundingSphere(const void* firstPosition, DWORD count, DWORD stride, float centre[3], float& radius);

// Smooth vertex normals of an indexed triangle list: every face's normal, weighted by the angle
// of the face at the vertex, summed and normalised. `normals` gets one per vertex (0, 0, 0 for
// vertices no face uses); faces with out-of-range indices are skipped.
void SmoothNormals(const void* firstPosition, DWORD vertexCount, DWORD stride, const uint16_t* indices,
                   DWORD faceCount, std::vector<float>& normals);

// A block of bytes behind the buffer interface the mesh code passes around.
HRESULT CreateByteBuffer(DWORD size, ID3DXBuffer** buffer);
